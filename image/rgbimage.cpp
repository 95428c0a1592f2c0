// RGB image files: opening, row transfer (verbatim and run-length encoded),
// and closing.  Files are written most significant byte first; both byte
// orders are read.
#include "RgbImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

namespace {

enum { kRead = 1, kWrite = 2, kFlushError = 0x20 };
// Six 16-bit fields fill bytes 0 to 11, three 32-bit ones reach 24, the name reaches 104 and the
// colormap 108. The rest up to 152 is written as zeros; tables or rows start at 512.
constexpr int kHeaderBytes = 152;

int storage(const RgbImage *im) { return (im->type >> 8) & 0xff; }
int bpp(const RgbImage *im) { return im->type & 0xff; }

void put16(unsigned char *p, uint32_t v, bool big) {
  if (big) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
  } else {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
  }
}
void put32(unsigned char *p, uint32_t v, bool big) {
  // i counts from the most significant byte. For 0x01020304 a big-endian file gets 01 02 03 04 and
  // a little-endian one 04 03 02 01.
  for (int i = 0; i < 4; i++) p[big ? i : 3 - i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
uint32_t get16(const unsigned char *p, bool big) { return big ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8); }
uint32_t get32(const unsigned char *p, bool big) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v = (v << 8) | p[big ? i : 3 - i];
  return v;
}

bool hostBig() {
  uint16_t one = 1;
  unsigned char b;
  memcpy(&b, &one, 1);
  // The byte at the lowest address of a 16-bit 1 is 0 only when the high byte is stored first.
  return b == 0;
}

// One read may deliver less than asked, on a pipe for instance, so it is repeated. End of file and
// errors both stop the loop, and callers recognise either by a count below n.
long readFull(int fd, void *buf, long n) {
  long done = 0;
  while (done < n) {
    ssize_t r = ::read(fd, static_cast<char *>(buf) + done, n - done);
    if (r <= 0) break;
    done += r;
  }
  return done;
}

long writeFull(int fd, const void *buf, long n) {
  long done = 0;
  while (done < n) {
    ssize_t r = ::write(fd, static_cast<const char *>(buf) + done, n - done);
    if (r <= 0) break;
    done += r;
  }
  return done;
}

// Fields are laid down byte by byte, so neither struct padding nor the machine's byte order
// reaches the file. The name is copied as 80 raw bytes and needs no terminator.
void headerBytes(const RgbImage *im, unsigned char *h) {
  bool big = im->bigEndianFile != 0;
  memset(h, 0, kHeaderBytes);
  put16(h + 0, im->imagic, big);
  put16(h + 2, im->type, big);
  put16(h + 4, im->dim, big);
  put16(h + 6, im->xsize, big);
  put16(h + 8, im->ysize, big);
  put16(h + 10, im->zsize, big);
  put32(h + 12, im->min, big);
  put32(h + 16, im->max, big);
  put32(h + 20, im->wastebytes, big);
  memcpy(h + 24, im->name, 80);
  put32(h + 104, im->colormap, big);
}

// Leaves the descriptor open: callers close it themselves. Since the struct comes from calloc,
// pointers not yet allocated are null and free ignores them, so this works at any stage of a
// failed open.
void freeImage(RgbImage *im) {
  if (!im) return;
  free(im->tmpbuf);
  free(im->rowstart);
  free(im->rowsize);
  free(im->base);
  free(im);
}

// Fails an open: prints the message and releases what was made.
RgbImage *failOpen(RgbImage *im, int fd, bool ownFd, const char *message) {
  fputs(message, stderr);
  if (ownFd && fd >= 0) close(fd);
  freeImage(im);
  return nullptr;
}

// Serves both iopen and fiopen: a null path means that the caller supplied fd. A failed open
// closes the descriptor only if it was opened here, but after a successful one the image has it,
// and iclose closes it in both cases.
RgbImage *imgopen(int fd, const char *path, const char *mode, unsigned type, unsigned dim, unsigned xsize,
                  unsigned ysize, unsigned zsize) {
  RgbImage *im = static_cast<RgbImage *>(calloc(1, sizeof(RgbImage)));
  if (!im) {
    fprintf(stderr, "iopen: error on image struct alloc\n");
    return nullptr;
  }
  bool ownFd = path != nullptr;
  if (mode[0] && mode[1] == '+') return failOpen(im, -1, false, "iopen: read/write mode not supported\n");
  if (mode[0] == 'w') {
    if (path) {
      fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0) {
        fprintf(stderr, "iopen: can't open output file %s\n", path);
        freeImage(im);
        return nullptr;
      }
    }
    // New files are big-endian on every machine. iclose relies on this when it writes the row
    // tables with a fixed byte order.
    im->bigEndianFile = 1;
    im->dorev = hostBig() ? 0 : 1;
    im->imagic = RGB_IMAGIC;
    im->type = static_cast<uint16_t>(type);
    im->xsize = static_cast<uint16_t>(xsize);
    im->ysize = 1;
    im->zsize = 1;
    if (dim > 1) im->ysize = static_cast<uint16_t>(ysize);
    if (dim > 2) im->zsize = static_cast<uint16_t>(zsize);
    // The stored dim follows from the sizes, not from the argument: a request for dim 3 with ysize
    // 4 and zsize 1 is stored as dim 2, and with ysize 1 as well it becomes 1.
    if (im->zsize == 1) {
      im->dim = 2;
      if (im->ysize == 1) im->dim = 1;
    } else {
      im->dim = 3;
    }
    // The start values are inverted so that the first sample replaces the minimum: a 16-bit value
    // cannot reach 10000000. Before any row is written the range therefore stays empty.
    im->min = 10000000;
    im->max = 0;
    memcpy(im->name, "no name", sizeof "no name");
    im->wastebytes = 0;
    unsigned char h[kHeaderBytes];
    // This header is provisional. iclose writes it again once min, max, wastebytes, the name and
    // the colormap have their last values.
    headerBytes(im, h);
    if (writeFull(fd, h, kHeaderBytes) != kHeaderBytes)
      return failOpen(im, fd, ownFd, "iopen: error on write of image header\n");
  } else {
    if (path) {
      fd = open(path, O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        freeImage(im);
        return nullptr;
      }
    }
    unsigned char h[kHeaderBytes];
    if (readFull(fd, h, kHeaderBytes) != kHeaderBytes)
      return failOpen(im, fd, ownFd, "iopen: error on read of image header\n");
    bool big;
    // 474 is 0x01da, so the order of the first two bytes shows the byte order of every other
    // number in the file.
    if (h[0] == 0x01 && h[1] == 0xda) {
      big = true;
    } else if (h[0] == 0xda && h[1] == 0x01) {
      big = false;
    } else {
      fprintf(stderr, "iopen: bad magic in image file %x\n", get16(h, !hostBig()));
      if (ownFd) close(fd);
      freeImage(im);
      return nullptr;
    }
    im->bigEndianFile = big;
    im->dorev = big != hostBig();
    im->imagic = static_cast<uint16_t>(get16(h + 0, big));
    im->type = static_cast<uint16_t>(get16(h + 2, big));
    im->dim = static_cast<uint16_t>(get16(h + 4, big));
    im->xsize = static_cast<uint16_t>(get16(h + 6, big));
    im->ysize = static_cast<uint16_t>(get16(h + 8, big));
    im->zsize = static_cast<uint16_t>(get16(h + 10, big));
    im->min = get32(h + 12, big);
    im->max = get32(h + 16, big);
    im->wastebytes = get32(h + 20, big);
    memcpy(im->name, h + 24, 80);
    im->colormap = get32(h + 104, big);
  }
  im->flags = mode[0] == 'r' ? kRead : kWrite;
  if (storage(im) == 1) {
    uint64_t entries = static_cast<uint64_t>(im->ysize) * im->zsize;  // at most 2^32: no overflow
    // A header may claim 65535 x 65535 rows: the tables of a file are not
    // made larger than the file that must hold them.
    struct stat st;
    if ((im->flags & kRead) && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      const uint64_t size = static_cast<uint64_t>(st.st_size);
      // The start table needs 4 bytes per row of each channel and the size table 4 more. For 100
      // rows and 3 channels that is 300 entries: the file must reach 1712 bytes for the first and
      // 2912 for both.
      if (size < 512 + 4 * entries) return failOpen(im, fd, ownFd, "iopen: error on read of rowstart\n");
      if (size < 512 + 8 * entries) return failOpen(im, fd, ownFd, "iopen: error on read of rowsize\n");
    }
    // At least one entry is requested, because malloc(0) may return null and would look like a
    // failed allocation.
    im->rowstart = static_cast<uint32_t *>(malloc(sizeof(uint32_t) * (entries ? entries : 1)));
    im->rowsize = static_cast<uint32_t *>(malloc(sizeof(uint32_t) * (entries ? entries : 1)));
    if (!im->rowstart || !im->rowsize) return failOpen(im, fd, ownFd, "iopen: error on table alloc\n");
    uint64_t end = 512 + 2 * entries * 4;
    if (end > 0xffffffffu) return failOpen(im, fd, ownFd, "iopen: error on table alloc\n");
    // Encoded rows begin right behind both tables, at 2912 for 300 entries.
    im->rleend = static_cast<uint32_t>(end);
    if (im->flags & kWrite) {
      for (uint64_t i = 0; i < entries; i++) {
        im->rowstart[i] = 0;
        // A size of 0xffffffff marks a row that was never written: getrow refuses it and putrow
        // counts no wasted bytes for it.
        im->rowsize[i] = 0xffffffffu;
      }
    } else {
      bool big = im->bigEndianFile;
      size_t bytes = entries * 4;
      unsigned char *raw = static_cast<unsigned char *>(malloc(bytes ? bytes : 1));
      if (!raw) return failOpen(im, fd, ownFd, "iopen: error on table alloc\n");
      if (lseek(fd, 512, SEEK_SET) != 512 || readFull(fd, raw, bytes) != static_cast<long>(bytes)) {
        free(raw);
        return failOpen(im, fd, ownFd, "iopen: error on read of rowstart\n");
      }
      for (uint64_t i = 0; i < entries; i++) im->rowstart[i] = get32(raw + 4 * i, big);
      if (readFull(fd, raw, bytes) != static_cast<long>(bytes)) {
        free(raw);
        return failOpen(im, fd, ownFd, "iopen: error on read of rowsize\n");
      }
      for (uint64_t i = 0; i < entries; i++) im->rowsize[i] = get32(raw + 4 * i, big);
      free(raw);
    }
  }
  // The scratch row holds the longest encoded row: every sample as a literal,
  // one count per 126 samples, and the end mark, at 2 bytes each.
  uint32_t longest = (im->xsize + im->xsize / 126 + 2) * 2;
  uint32_t classic = (im->xsize + im->xsize / 64) * 4;
  im->tmpbufSize = longest > classic ? longest : classic;
  im->tmpbuf = static_cast<uint16_t *>(malloc(im->tmpbufSize));
  if (!im->tmpbuf) {
    fprintf(stderr, "iopen: error on tmpbuf alloc %d\n", im->xsize);
    if (ownFd) close(fd);
    freeImage(im);
    return nullptr;
  }
  im->x = im->y = im->z = 0;
  im->file = fd;
  im->offset = 512;
  // The header and table transfers left the file elsewhere. The real position has to agree with
  // im->offset, because optseek skips the seek whenever the two numbers match.
  lseek(fd, 512, SEEK_SET);
  return im;
}

void noteRange(RgbImage *im, uint32_t v) {
  if (v > im->max) im->max = v;
  if (v < im->min) im->min = v;
}

// Table index of a row: all rows of channel 0 come first, then those of channel 1. With ysize 100,
// row 5 of channel 2 is entry 205. Callers check the range first.
int rowEntry(const RgbImage *im, unsigned y, unsigned z) {
  switch (im->dim) {
    case 1:
      return 0;
    case 2:
      return static_cast<int>(y);
    default:
      return static_cast<int>(y + z * im->ysize);
  }
}

bool badRow(const RgbImage *im, unsigned y, unsigned z) { return y >= im->ysize || z >= im->zsize; }

// Seeks only when the believed position differs, so consecutive rows cost no system call. After a
// failure the position is set to -1, which no row offset equals, and the next call seeks again.
bool optseek(RgbImage *im, uint32_t offset) {
  if (im->offset != static_cast<int32_t>(offset)) {
    if (lseek(im->file, offset, SEEK_SET) != static_cast<off_t>(offset)) {
      im->offset = -1;
      return false;
    }
    im->offset = static_cast<int32_t>(offset);
  }
  return true;
}

// Positions the file at a row: 0, or -1 (with a message) when it cannot.
int imgSeek(RgbImage *im, unsigned y, unsigned z) {
  if (badRow(im, y, z)) {
    fprintf(stderr, "imglib: row number out of range\n");
    return -1;
  }
  im->x = 0;
  im->y = static_cast<int16_t>(y);
  im->z = static_cast<int16_t>(z);
  // Computed in 64 bits so that large images do not wrap. For xsize 10, 2 bytes per sample and
  // ysize 100, row 5 of channel 2 starts at 512 + 205 * 20 = 4612.
  uint64_t offset;
  if (storage(im) == 0) {
    uint64_t rowBytes = static_cast<uint64_t>(im->xsize) * bpp(im);
    switch (im->dim) {
      case 1:
        offset = 512;
        break;
      case 2:
        offset = 512 + y * rowBytes;
        break;
      case 3:
        offset = 512 + (y + static_cast<uint64_t>(z) * im->ysize) * rowBytes;
        break;
      default:
        fprintf(stderr, "img_seek: wierd dim\n");
        return -1;
    }
  } else if (storage(im) == 1) {
    if (im->dim < 1 || im->dim > 3) {
      fprintf(stderr, "img_seek: wierd dim\n");
      return -1;
    }
    offset = im->rowstart[rowEntry(im, y, z)];
  } else {
    fprintf(stderr, "img_seek: wierd image type\n");
    return -1;
  }
  // im->offset is a signed 32-bit number, so positions beyond 0x7fffffff cannot be tracked and are
  // refused.
  if (offset > 0x7fffffffu) return -1;
  return optseek(im, static_cast<uint32_t>(offset)) ? 0 : -1;
}

// After a short transfer the file stands at an unknown place, so the offset becomes -1 and the
// next optseek has to seek.
long imgRead(RgbImage *im, void *buf, long n) {
  long r = readFull(im->file, buf, n);
  if (r == n)
    im->offset += static_cast<int32_t>(n);
  else
    im->offset = -1;
  return r;
}

long imgWrite(RgbImage *im, const void *buf, long n) {
  long r = writeFull(im->file, buf, n);
  if (r == n)
    im->offset += static_cast<int32_t>(n);
  else
    im->offset = -1;
  return r;
}

// Run-length encodes n 16-bit values into samples of `size` bytes (file
// byte order for 2-byte samples); the number of samples written.
long rleCompact(const uint16_t *in, unsigned char *out, int size, long n, bool big) {
  long o = 0;
  auto emit = [&](uint32_t v) {
    if (size == 1)
      out[o] = static_cast<unsigned char>(v);
    else
      put16(out + 2 * o, v, big);
    o++;
  };
  const uint16_t *ip = in, *end = in + n;
  // Each round writes a literal stretch, which ends where three equal values follow each other,
  // and then one run. The input 5 5 5 7 has an empty literal stretch, then gives 3 5 for the run,
  // 1 7 for the last value and the end mark 0.
  while (ip < end) {
    const uint16_t *sp = ip;
    ip += 2;
    while (ip < end && (ip[-2] != ip[-1] || ip[-1] != ip[0])) ip++;
    ip -= 2;
    if (ip > end) ip = end;
    long count = ip - sp;
    while (count > 0) {
      long todo = count > 126 ? 126 : count;
      count -= todo;
      // The high bit tells a literal packet from a run. Counts are cut at 126 to fit the low 7
      // bits, so 300 values go out as 126, 126 and 48; a count of 0 is kept for the end mark.
      emit(0x80 | static_cast<uint32_t>(todo));
      while (todo--) emit(*sp++);
    }
    if (ip >= end) break;
    sp = ip;
    uint16_t cc = *ip++;
    while (ip < end && *ip == cc) ip++;
    count = ip - sp;
    while (count > 0) {
      long todo = count > 126 ? 126 : count;
      count -= todo;
      emit(static_cast<uint32_t>(todo));
      emit(cc);
    }
  }
  emit(0);
  return o;
}

// Expands packets of `size`-byte samples; false when they do not fit the row
// or the stored data ends before the end mark.
bool rleExpand(const unsigned char *in, long bytes, int size, uint16_t *out, long xsize, bool big) {
  long i = 0, o = 0, n = bytes / size;
  auto sample = [&](long k) { return size == 1 ? in[k] : get16(in + 2 * k, big); };
  for (;;) {
    if (i >= n) return false;
    uint32_t pixel = sample(i++);
    long count = pixel & 0x7f;
    if (!count) return true;
    // Counts come from the file, so the room left in the row is checked before a packet writes
    // anything, and the input left before it is read.
    if (o + count > xsize) return false;
    if (pixel & 0x80) {
      if (i + count > n) return false;
      while (count--) out[o++] = static_cast<uint16_t>(sample(i++));
    } else {
      if (i >= n) return false;
      uint16_t v = static_cast<uint16_t>(sample(i++));
      while (count--) out[o++] = v;
    }
  }
}

}  // namespace

extern "C" RgbImage *iopen(const char *path, const char *mode, unsigned type, unsigned dim, unsigned xsize,
                           unsigned ysize, unsigned zsize) {
  return imgopen(-1, path, mode, type, dim, xsize, ysize, zsize);
}

extern "C" RgbImage *fiopen(int fd, const char *mode, unsigned type, unsigned dim, unsigned xsize, unsigned ysize,
                            unsigned zsize) {
  return imgopen(fd, nullptr, mode, type, dim, xsize, ysize, zsize);
}

extern "C" int getrow(RgbImage *im, uint16_t *buffer, unsigned y, unsigned z) {
  if (!im || !(im->flags & kRead)) return -1;
  // Coordinates the image has no dimension for are set to 0 instead of being rejected, so z is
  // ignored in a two-dimensional file.
  if (im->dim < 3) z = 0;
  if (im->dim < 2) y = 0;
  if (imgSeek(im, y, z) < 0) return -1;
  bool big = im->bigEndianFile;
  if (storage(im) == 0) {
    if (bpp(im) == 1) {
      unsigned char *cbuf = reinterpret_cast<unsigned char *>(im->tmpbuf);
      if (imgRead(im, cbuf, im->xsize) != im->xsize) return -1;
      for (int i = 0; i < im->xsize; i++) buffer[i] = cbuf[i];
      return im->xsize;
    }
    if (bpp(im) == 2) {
      long n = 2L * im->xsize;
      unsigned char *cbuf = reinterpret_cast<unsigned char *>(im->tmpbuf);
      if (imgRead(im, cbuf, n) != n) return -1;
      for (int i = 0; i < im->xsize; i++) buffer[i] = static_cast<uint16_t>(get16(cbuf + 2 * i, big));
      return im->xsize;
    }
    fprintf(stderr, "getrow: wierd bpp\n");
    return -1;
  }
  if (storage(im) == 1) {
    if (bpp(im) != 1 && bpp(im) != 2) {
      fprintf(stderr, "getrow: wierd bpp\n");
      return -1;
    }
    // The size is file data and may be any number. It is held against the scratch buffer before
    // the read, and the marker for unwritten rows is refused.
    uint32_t cnt = im->rowsize[rowEntry(im, y, z)];
    if (cnt == 0xffffffffu || cnt > im->tmpbufSize) return -1;
    unsigned char *cbuf = reinterpret_cast<unsigned char *>(im->tmpbuf);
    if (imgRead(im, cbuf, cnt) != static_cast<long>(cnt)) return -1;
    if (!rleExpand(cbuf, cnt, bpp(im), buffer, im->xsize, big)) return -1;
    return im->xsize;
  }
  fprintf(stderr, "getrow: wierd image type\n");
  return -1;
}

extern "C" int putrow(RgbImage *im, const uint16_t *buffer, unsigned y, unsigned z) {
  if (!im || !(im->flags & kWrite)) return -1;
  if (im->dim < 3) z = 0;
  if (im->dim < 2) y = 0;
  bool big = im->bigEndianFile;
  unsigned char *cbuf = reinterpret_cast<unsigned char *>(im->tmpbuf);
  if (storage(im) == 0) {
    if (bpp(im) == 1) {
      // The range is taken from the byte actually stored: a value of 300 is cut to 44, and 44 is
      // what min and max see.
      for (int i = 0; i < im->xsize; i++) {
        unsigned char v = static_cast<unsigned char>(buffer[i]);
        cbuf[i] = v;
        noteRange(im, v);
      }
      if (imgSeek(im, y, z) < 0) return -1;
      if (imgWrite(im, cbuf, im->xsize) != im->xsize) return -1;
      return im->xsize;
    }
    if (bpp(im) == 2) {
      for (int i = 0; i < im->xsize; i++) {
        noteRange(im, buffer[i]);
        put16(cbuf + 2 * i, buffer[i], big);
      }
      if (imgSeek(im, y, z) < 0) return -1;
      long n = 2L * im->xsize;
      if (imgWrite(im, cbuf, n) != n) return -1;
      return im->xsize;
    }
    fprintf(stderr, "putrow: wierd bpp\n");
    return -1;
  }
  if (storage(im) == 1) {
    if (bpp(im) != 1 && bpp(im) != 2) {
      fprintf(stderr, "putrow: wierd bpp\n");
      return -1;
    }
    // The tables are indexed before imgSeek makes its own range check, so the row is checked here
    // first.
    if (badRow(im, y, z)) {
      fprintf(stderr, "imglib: row number out of range\n");
      return -1;
    }
    for (int i = 0; i < im->xsize; i++) noteRange(im, buffer[i]);
    long samples = rleCompact(buffer, cbuf, bpp(im), im->xsize, big);
    uint32_t cnt = static_cast<uint32_t>(samples * bpp(im));
    int e = rowEntry(im, y, z);
    // An encoded row is always appended, even when it replaces an older one. If a row of 40 bytes
    // at 2912 is rewritten with 30, the new copy starts at 2952, rleend moves to 2982 and
    // wastebytes grows by 40. rowstart must be set before imgSeek, which reads it.
    im->rowstart[e] = im->rleend;
    if (im->rowsize[e] != 0xffffffffu) im->wastebytes += im->rowsize[e];
    im->rowsize[e] = cnt;
    im->rleend += cnt;
    if (imgSeek(im, y, z) < 0) return -1;
    if (imgWrite(im, cbuf, cnt) != static_cast<long>(cnt)) return -1;
    return im->xsize;
  }
  fprintf(stderr, "putrow: wierd image type\n");
  return -1;
}

// putrow sends each row to the file at once, so there is nothing to flush; the header and tables
// wait for iclose.
extern "C" int iflush(RgbImage *) { return 0; }

// For a written image the header and, with run-length storage, both tables are stored only here.
// The descriptor is closed and the image freed even when that fails, so the pointer is dead after
// any call; the result is then -1, otherwise what close returned.
extern "C" int iclose(RgbImage *im) {
  if (!im) return -1;
  iflush(im);
  int failed = 0;
  optseek(im, 0);
  if (im->flags & kWrite) {
    unsigned char h[kHeaderBytes];
    headerBytes(im, h);
    if (lseek(im->file, 0, SEEK_SET) != 0 || writeFull(im->file, h, kHeaderBytes) != kHeaderBytes) {
      fprintf(stderr, "iflush: error on write of image header\n");
      failed = 1;
    } else if (storage(im) == 1) {
      size_t entries = static_cast<size_t>(im->ysize) * im->zsize;
      std::vector<unsigned char> raw(entries * 4);
      for (size_t i = 0; i < entries; i++) put32(&raw[4 * i], im->rowstart[i], true);
      if (lseek(im->file, 512, SEEK_SET) != 512 ||
          writeFull(im->file, raw.data(), static_cast<long>(raw.size())) != static_cast<long>(raw.size())) {
        fprintf(stderr, "iflush: error on write of rowstart\n");
        failed = 1;
      } else {
        // The size table follows the start table directly, so no second seek is needed.
        for (size_t i = 0; i < entries; i++) put32(&raw[4 * i], im->rowsize[i], true);
        if (writeFull(im->file, raw.data(), static_cast<long>(raw.size())) != static_cast<long>(raw.size())) {
          fprintf(stderr, "iflush: error on write of rowsize\n");
          failed = 1;
        }
      }
    }
  }
  int r = close(im->file);
  freeImage(im);
  return failed ? -1 : r;
}

// A name of 80 characters or more fills the field without a terminating zero. Like the colormap,
// it reaches the file only when iclose rewrites the header.
extern "C" void isetname(RgbImage *im, const char *name) {
  size_t n = strnlen(name, 80);
  memset(im->name, 0, sizeof im->name);
  memcpy(im->name, name, n);
}

extern "C" void isetcolormap(RgbImage *im, int colormap) { im->colormap = static_cast<uint32_t>(colormap); }
