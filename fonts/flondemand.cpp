// On-demand loading of large PCF fonts: the file stays open, only its table
// of contents and its code-to-glyph index are read when it is opened, and a
// glyph is read when it is first needed.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>

#include "flint.h"
#include "fontfile.h"

namespace {

// Keeps each open font as a PcfHandle in a hash table keyed by id, and the FLfont stores that id.
// Opening checks the file, loads the code index and registers a handle; instances get handles of
// their own that borrow the base's stream and arrays. A glyph request turns a character code into
// an index, reads metrics and bitmap into the base font's slot if it is empty, then has
// __fl_makeGlyph produce the instance's glyph. Table reads share one position counter, so a handle
// must be rewound before its tables are sought, and reads of two streams can't be interleaved.
struct PcfHandle {
  PcfHandle *next;
  int id;
  fl::FontFile *stream;
  uint32_t *toc;  // type, format, size, offset per table
  // Holds `positions` entries, row by row over the code rectangle; 0xffff marks a code without a
  // glyph.
  uint16_t *glyphIndex;
  int tableCount;
  int firstCol, lastCol, firstRow, lastRow;
  int positions;
  int pixelSize;
  bool owner;  // the base handle owns the stream and the arrays
};

enum { kBuckets = 128, kMaxTables = 64 };
PcfHandle *table[kBuckets];
int nextId = 0;
// Code that reads the stream directly must add to this by hand, as the property strings and bitmap
// rows do, or the next seek skips the wrong distance.
long position = 0;  // how far the stream being read has been consumed

enum { PCF_PROPERTIES = 1, PCF_ACCELERATORS = 2, PCF_METRICS = 4, PCF_BITMAPS = 8, PCF_BDF_ENCODINGS = 32 };
// The low byte of a format word carries flags such as byte order (value 4) and row padding (low
// two bits). The remaining bits pick the table layout and are compared on their own.
constexpr uint32_t kFormatMask = 0xffffff00u;

// Moves the handle it finds to the front of its chain, so repeated lookups are quick. removeHandle
// depends on this side effect.
PcfHandle *findHandle(int id) {
  PcfHandle **head = &table[id % kBuckets];
  for (PcfHandle **p = head; *p; p = &(*p)->next) {
    PcfHandle *h = *p;
    if (h->id == id) {
      *p = h->next;
      h->next = *head;
      *head = h;
      return h;
    }
  }
  return nullptr;
}

void insertHandle(PcfHandle *h) {
  h->next = table[h->id % kBuckets];
  table[h->id % kBuckets] = h;
}

void removeHandle(PcfHandle *h) {
  // A successful findHandle has just made h the head of its chain, so unlinking it means pointing
  // the bucket at h->next.
  if (findHandle(h->id) == h) table[h->id % kBuckets] = h->next;
}

// Readers that keep the position.
struct In {
  fl::FontFile *f;
  // Stays false after the first failure. byte() then supplies zeros, so callers can read a run of
  // fields and test once at the end.
  bool ok = true;
  int byte() {
    int c = f->getc();
    if (c < 0) {
      ok = false;
      return 0;
    }
    position++;
    return c;
  }
  uint32_t lsb32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return v;
  }
  int32_t int32(uint32_t format) {
    uint32_t v = 0;
    if (format & 4)
      for (int i = 0; i < 4; i++) v = (v << 8) | static_cast<uint32_t>(byte());
    else
      v = lsb32();
    return static_cast<int32_t>(v);
  }
  int int16(uint32_t format) {
    // Two separate declarators fix the order of the reads. The result is 0 to 65535, so signed
    // fields need a cast to short: 0xfffe becomes -2.
    int a = byte(), b = byte();
    return (format & 4) ? (a << 8) | b : a | (b << 8);
  }
  bool skip(long n) {
    if (n < 0 || f->skip(n) != 0) return ok = false;
    position += n;
    return true;
  }
};

bool rewindHandle(PcfHandle *h) {
  // The counter and the stream return to the start together; otherwise seekToType would measure
  // its skip from where the last reader stopped.
  position = 0;
  return h->stream->rewind();
}

bool seekToType(In &in, PcfHandle *h, uint32_t type, uint32_t &format, uint32_t &size) {
  for (int i = 0; i < h->tableCount; i++) {
    uint32_t *t = h->toc + 4 * i;
    if (t[0] != type) continue;
    // Seeking goes forward only. A table that starts before the current position is reported as
    // not found, so callers rewind first when the order in the file is unknown.
    if (static_cast<long>(t[3]) < position) return false;
    if (!in.skip(static_cast<long>(t[3]) - position)) return false;
    format = t[1];
    size = t[2];
    return true;
  }
  return false;
}

uint32_t *readToc(In &in, int &count) {
  position = 0;
  if (in.lsb32() != 0x70636601u || !in.ok) return nullptr;
  uint32_t n = in.lsb32();
  // The table limit also bounds the allocation below: 64 tables of four 32-bit words take 1024
  // bytes.
  if (!in.ok || n == 0 || n > kMaxTables) return nullptr;
  uint32_t *toc = static_cast<uint32_t *>(malloc(sizeof(uint32_t) * 4 * n));
  if (!toc) return nullptr;
  for (uint32_t i = 0; i < 4 * n; i++) toc[i] = in.lsb32();
  if (!in.ok) {
    free(toc);
    return nullptr;
  }
  count = static_cast<int>(n);
  return toc;
}

// Opens the file; a compressed one is decompressed into an unlinked
// temporary file first.
fl::FontFile *openPcfFile(const char *path) {
  size_t n = strlen(path);
  bool plain = n >= 6 && fl::endsWith(path, ".pcf");
  bool packed = n >= 6 && (fl::endsWith(path, ".pcf.Z") || fl::endsWith(path, ".pcf.gz"));
  if (!plain && !packed) return nullptr;
  std::unique_ptr<fl::FontFile> in(fl::FontFile::open(path));
  if (!in) return nullptr;
  if (plain) return in.release();
  const char *dir = getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  std::string name = std::string(dir) + "/flpcfXXXXXX";
  // mkstemp overwrites the X characters in place, so it needs a writable buffer with its own
  // terminating zero.
  std::vector<char> tmpl(name.begin(), name.end());
  tmpl.push_back(0);
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return nullptr;
  unlink(tmpl.data());  // the open file stays readable; no name is left behind
  char block[512];
  for (;;) {
    long r = in->read(block, sizeof block);
    if (r < 0) {
      close(fd);
      return nullptr;
    }
    if (r == 0) break;
    // A short write counts as failure too, since a truncated copy would otherwise be opened as a
    // font.
    if (write(fd, block, r) != r) {
      close(fd);
      return nullptr;
    }
  }
  // Reopen the unlinked file through its descriptor.
  std::string proc = "/proc/self/fd/" + std::to_string(fd);
  fl::FontFile *out = fl::FontFile::open(proc.c_str());
  // The new stream has its own descriptor and starts at offset 0, whereas fd stands at the end of
  // the data just written. Closing fd doesn't remove the file while the new stream holds it open.
  close(fd);
  return out;
}

void freeHandle(PcfHandle *h) {
  // Instance handles hold borrowed pointers, so they free just themselves, and the base handle has
  // to outlive them. Half-built base handles are fine here because calloc left their unset
  // pointers null.
  if (h->owner) {
    delete h->stream;
    free(h->toc);
    free(h->glyphIndex);
  }
  free(h);
}

}  // namespace

void __fl_initHash(void) {
  memset(table, 0, sizeof table);
  // The next handle gets id 1, which leaves 0 to mean "no handle" in __fl_checkGlyph.
  nextId = 0;
}

FLfont *__fl_openFont(const char *path, int pixelSize, const char *name) {
  fl::FontFile *stream = openPcfFile(path);
  if (!stream) return nullptr;
  PcfHandle *h = static_cast<PcfHandle *>(calloc(1, sizeof(PcfHandle)));
  if (!h) {
    delete stream;
    return nullptr;
  }
  h->stream = stream;
  h->owner = true;
  h->pixelSize = pixelSize;
  In in{stream};
  position = 0;
  h->toc = readToc(in, h->tableCount);
  uint32_t format, size;
  if (!h->toc || !seekToType(in, h, PCF_BDF_ENCODINGS, format, size)) {
    freeHandle(h);
    return nullptr;
  }
  // The format word is read low byte first whatever its flags say; the fields after it follow the
  // byte order it announces.
  format = in.lsb32();
  if ((format & kFormatMask) != 0 || !in.ok) {
    freeHandle(h);
    return nullptr;
  }
  h->firstCol = in.int16(format);
  h->lastCol = in.int16(format);
  h->firstRow = in.int16(format);
  h->lastRow = in.int16(format);
  in.int16(format);  // default character
  // Limiting rows and columns to 0..255 keeps the index at 65536 entries or fewer and the product
  // below free of overflow.
  if (!in.ok || h->firstCol > h->lastCol || h->lastCol > 255 || h->firstRow > h->lastRow || h->lastRow > 255) {
    freeHandle(h);
    return nullptr;
  }
  // Columns 32 to 126 in the single row 0 give 95 * 1 = 95 positions.
  h->positions = (h->lastCol - h->firstCol + 1) * (h->lastRow - h->firstRow + 1);
  h->glyphIndex = static_cast<uint16_t *>(malloc(sizeof(uint16_t) * h->positions));
  if (!h->glyphIndex) {
    freeHandle(h);
    return nullptr;
  }
  for (int i = 0; i < h->positions; i++) h->glyphIndex[i] = static_cast<uint16_t>(in.int16(format));
  if (!in.ok) {
    freeHandle(h);
    return nullptr;
  }
  // Registration waits until all reads have succeeded, so the failure paths above can call
  // freeHandle without unlinking anything.
  h->id = ++nextId;
  insertHandle(h);
  FLfont *f = __fl_newfont(1, 0, 0, 0, 0, 0, 0, h->firstCol, h->lastCol, h->firstRow, h->lastRow, h->firstCol,
                           h->firstCol + h->positions - 1, static_cast<float>(pixelSize));
  if (!f) {
    // The handle is in the table by now, so it has to be unlinked as well as freed.
    __fl_closeFont(h->id);
    return nullptr;
  }
  f->charClass = 0;
  f->references = 0;
  f->handle = h->id;
  f->resolution = 72;
  return __fl_nameFont(f, name, "Unable to allocate memory for a new font.\n") ? f : nullptr;
}

void __fl_transFont(FLfont *base, FLfont *instance) {
  PcfHandle *b = findHandle(base->handle);
  if (!b) return;
  PcfHandle *h = static_cast<PcfHandle *>(calloc(1, sizeof(PcfHandle)));
  if (!h) return;
  *h = *b;
  h->next = nullptr;
  // The copied stream and arrays still belong to the base; leaving this true would free them
  // twice.
  h->owner = false;
  h->pixelSize = static_cast<int>(instance->size);
  h->id = ++nextId;
  insertHandle(h);
  instance->handle = h->id;
}

void __fl_closeFont(int id) {
  PcfHandle *h = findHandle(id);
  if (!h) return;
  // Unlinking comes first because it reads the handle's id and next pointer.
  removeHandle(h);
  freeHandle(h);
}

void __fl_getInfo(FLfont *f) {
  PcfHandle *h = findHandle(f->handle);
  if (!h || !rewindHandle(h)) return;
  In in{h->stream};
  uint32_t format, size;
  int resolution = 0;
  const char *registry = nullptr, *encoding = nullptr;
  std::string reg, enc;
  if (seekToType(in, h, PCF_PROPERTIES, format, size)) {
    format = in.lsb32();
    if ((format & kFormatMask) == 0) {
      int32_t n = in.int32(format);
      if (n >= 0 && n < 10000 && in.ok) {
        std::vector<int32_t> names(n), values(n);
        std::vector<char> isString(n);
        for (int32_t i = 0; i < n; i++) {
          names[i] = in.int32(format);
          isString[i] = static_cast<char>(in.byte());
          values[i] = in.int32(format);
        }
        // A property record takes 9 bytes, so the padding to a 4-byte boundary depends on n alone:
        // 5 records take 45 bytes and need 4 - 1 = 3 more.
        if (n & 3) in.skip(4 - (n & 3));
        int32_t strSize = in.int32(format);
        if (in.ok && strSize >= 0 && strSize < (1 << 24)) {
          // The extra zero byte ends a string that runs up to the end of the block.
          std::vector<char> strings(strSize + 1, 0);
          long got = strSize > 0 ? h->stream->read(strings.data(), strSize) : 0;
          if (got == strSize) {
            position += strSize;
            auto text = [&](int32_t off) -> const char * { return off >= 0 && off < strSize ? &strings[off] : ""; };
            int resY = 0, res = 0;
            for (int32_t i = 0; i < n; i++) {
              const char *name = text(names[i]);
              if (!isString[i]) {
                if (strcmp(name, "RESOLUTION_Y") == 0) resY = static_cast<short>(values[i]);
                if (strcmp(name, "RESOLUTION") == 0) res = static_cast<short>(values[i]);
              } else if (strcmp(name, "CHARSET_REGISTRY") == 0) {
                // Copied because the string block goes out of scope before the registry and
                // encoding are used below.
                reg = text(values[i]);
                registry = reg.c_str();
              } else if (strcmp(name, "CHARSET_ENCODING") == 0) {
                enc = text(values[i]);
                encoding = enc.c_str();
              }
            }
            resolution = resY ? resY : res;
          }
        }
      }
    }
  }
  if (seekToType(in, h, PCF_ACCELERATORS, format, size)) {
    format = in.lsb32();
    if ((format & kFormatMask) == 0 || (format & kFormatMask) == 0x100) {
      in.byte();
      in.byte();
      in.byte();
      int constantWidth = in.byte();
      for (int i = 0; i < 4; i++) in.byte();
      for (int i = 0; i < 3; i++) in.int32(format);
      short mn[6], mx[6];
      for (short &v : mn) v = static_cast<short>(in.int16(format));
      for (short &v : mx) v = static_cast<short>(in.int16(format));
      // The limits are stored together or not at all, so a truncated table leaves the font's
      // previous values alone.
      if (in.ok) {
        f->constantWidth = constantWidth;
        f->leftExtent = -mn[0];
        f->maxDescent = mx[4];
        // Span from the leftmost to the rightmost ink: a smallest left edge of -2 and a largest
        // right edge of 10 give 12.
        f->maxInkWidth = mx[1] - mn[0];
        f->maxHeight = f->maxHeight2 = mx[3] + mx[4];
        f->maxAdvance = mx[2];
      }
    }
  }
  f->charClass = registry && encoding ? __fl_charsetClass(registry, encoding, nullptr) : 1;
  f->resolution = resolution ? resolution : 72;
}

int __fl_checkGlyph(FLfont *f, unsigned code) {
  if (!f->handle || !f->base) return 0;
  PcfHandle *h = findHandle(f->handle);
  if (!h) return 0;
  int row = (code / 256) % 256, col = code % 256;
  if (row < f->firstRow || row > f->lastRow || col < f->firstCol || col > f->lastCol) return 0;
  // With columns 32..126 and rows starting at 0, code 0x0141 is row 1, column 65, so the index is
  // 1 * 95 + 33 = 128.
  int index = (row - f->firstRow) * (f->lastCol - f->firstCol + 1) + (col - f->firstCol);
  if (index >= h->positions || index >= f->glyphCount) return 0;
  int g = h->glyphIndex[index];
  if (g == 0xffff) return 0;
  FLfont *base = f->base;
  if (index >= base->glyphCount) return 0;
  // The bitmap is read from the file once and kept in the base font, where other instances of that
  // base find it.
  if (!base->glyphs[index]) {
    if (!rewindHandle(h)) return 0;
    In in{h->stream};
    uint32_t format, size;
    if (!seekToType(in, h, PCF_METRICS, format, size)) return 0;
    format = in.lsb32();
    short m[6] = {0, 0, 0, 0, 0, 0};
    if ((format & kFormatMask) == 0) {
      int32_t n = in.int32(format);
      if (g >= n || !in.skip(12L * g)) return 0;
      for (short &v : m) v = static_cast<short>(in.int16(format));
    } else if ((format & kFormatMask) == 0x100) {
      int n = in.int16(format);
      if (g >= n || !in.skip(5L * g)) return 0;
      // Compressed metrics are single bytes biased by 0x80, so 0x7e means -2. m[5] has no byte
      // here and stays 0.
      for (int i = 0; i < 5; i++) m[i] = static_cast<short>(in.byte() - 0x80);
    } else {
      return 0;
    }
    if (!in.ok) return 0;
    int width = m[1] - m[0], height = m[3] + m[4];
    // Besides rejecting inverted boxes, this bounds the bitmap: 4096 by 4096 pixels need 512 *
    // 4096 bytes, or 2 MiB.
    if (width < 0 || height < 0 || width > 4096 || height > 4096) return 0;
    // The bitmap table may lie before the metrics in the file, and seekToType can't go back, hence
    // the second rewind.
    if (!rewindHandle(h) || !seekToType(in, h, PCF_BITMAPS, format, size)) return 0;
    format = in.lsb32();
    if ((format & kFormatMask) != 0) return 0;
    int32_t count = in.int32(format);
    if (g >= count || !in.skip(4L * g)) return 0;
    int32_t offset = in.int32(format);
    // Passes the offsets of the glyphs after g to reach the four total sizes, one per row padding;
    // format & 3 selects the one that applies.
    if (!in.skip(4L * (count - g - 1))) return 0;
    int32_t sizes[4];
    for (int32_t &s : sizes) s = in.int32(format);
    if (!in.ok || offset < 0 || offset > sizes[format & 3]) return 0;
    int pad = 1 << (format & 3);
    // Rounds whole bytes up to the padding unit: a width of 10 needs 2 bytes, and with pad 4 the
    // row takes 4.
    int rowBytes = ((width + 7) / 8 + pad - 1) / pad * pad;
    // Computed in long and checked before the allocation, so a glyph can't claim rows beyond the
    // bitmap data.
    if (static_cast<long>(offset) + static_cast<long>(rowBytes) * height > sizes[format & 3]) return 0;
    if (!in.skip(offset)) return 0;
    std::vector<unsigned char> rows(static_cast<size_t>(rowBytes) * height);
    if (!rows.empty() && h->stream->read(rows.data(), static_cast<long>(rows.size())) != static_cast<long>(rows.size()))
      return 0;
    position += static_cast<long>(rows.size());
    FLglyph *bg =
        __fl_glyphFromRows(m[0], m[1], m[2], m[3], m[4], rows.empty() ? nullptr : rows.data(), rowBytes, m[2]);
    if (!bg) return 0;
    base->glyphs[index] = bg;
  }
  __fl_makeGlyph(f, code);
  // A slot holding FL_GLYPH_MARK counts as having no glyph.
  return f->glyphs[index] && f->glyphs[index] != FL_GLYPH_MARK ? 1 : 0;
}
