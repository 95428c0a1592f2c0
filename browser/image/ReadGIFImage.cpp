// GIF texture files: the first picture of a GIF87a or GIF89a file, decoded
// from its LZW data into colour indices and then into red, green, blue.
//
// Everything here comes from outside: sizes are bounded before anything is
// allocated, table and stack indices are bounded whatever codes the data
// holds, and a file that ends early ends the picture (the pixels not
// reached keep index 0).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ImageReaders.h"

namespace {

enum { MAX_LZW_BITS = 12, TABLE_SIZE = 1 << MAX_LZW_BITS, STACK_SIZE = 2 * TABLE_SIZE };

// Fills the 256 output entries: the first n from table (each 8-bit value
// times 257), the rest black.
void fillColors(GIFColor *colors, const unsigned char (*table)[3], int n) {
  for (int i = 0; i < 256; i++) {
    colors[i].pixel = static_cast<unsigned long>(i);
    colors[i].flags = 7;
    colors[i].pad = 0;
    if (i < n) {
      colors[i].red = static_cast<unsigned short>(table[i][0] * 257);
      colors[i].green = static_cast<unsigned short>(table[i][1] * 257);
      colors[i].blue = static_cast<unsigned short>(table[i][2] * 257);
    } else {
      colors[i].red = colors[i].green = colors[i].blue = 0;
    }
  }
}

// The decoder's working state for one file.
struct GifDecoder {
  FILE *fp = nullptr;

  // Graphic control values (parsed, not used for textures).
  int transparent = -1;
  int delay = -1;
  int inputFlag = -1;
  int disposal = 0;

  // LZW state.
  int initCodeSize = 0;
  int clearCode = 0;
  int endCode = 0;
  int codeSize = 0;
  int nextFree = 0;   // next free table slot
  int slotLimit = 0;  // slots the current code size can name
  int prefix[TABLE_SIZE] = {};
  int suffix[TABLE_SIZE] = {};
  int firstCode = 0;
  int prevCode = 0;
  int stack[STACK_SIZE] = {};
  int sp = 0;
  bool fresh = true;  // the first code of the data is taken as a clear code

  // Bit reader: two bytes carried over, then up to 255 data bytes (and
  // room for a code read past the last one).
  unsigned char buf[2 + 255 + 3] = {};
  int curBit = 0;
  int lastBit = 0;
  int lastByte = 2;
  bool done = false;           // the empty sub-block (or the end of the file) was reached
  bool zeroDataBlock = false;  // the last sub-block read had length 0

  bool readBytes(void *to, size_t n) { return fread(to, 1, n, fp) == n; }

  // The colour table announced by flags (of 2 << (flags & 7) entries) into
  // colors; false when the file ends inside it.
  bool readColorTable(unsigned char flags, GIFColor *colors, int &numColors) {
    const int n = 2 << (flags & 7);
    unsigned char table[256][3];
    if (!readBytes(table, size_t(n) * 3)) return false;
    fillColors(colors, table, n);
    numColors = n;
    return true;
  }

  // One data sub-block into to: its length, 0 for the empty one, -1 when
  // the file ends (what was read of a cut sub-block is kept in to).
  int getDataBlock(unsigned char *to, int &got) {
    got = 0;
    int count = fgetc(fp);
    if (count == EOF) return -1;
    zeroDataBlock = count == 0;
    if (count > 0) got = static_cast<int>(fread(to, 1, static_cast<size_t>(count), fp));
    return got < count ? -1 : count;
  }

  void skipDataBlocks() {
    unsigned char scratch[255];
    int got;
    while (getDataBlock(scratch, got) > 0) {
    }
  }

  // The next code of n bits, least significant bit first; -1 when the
  // data has ended.
  int getCode(int n) {
    if (curBit + n >= lastBit) {
      if (done) return -1;
      buf[0] = buf[lastByte - 2];
      buf[1] = buf[lastByte - 1];
      int got = 0;
      getDataBlock(&buf[2], got);
      // The empty sub-block and the end of the file end the data; the bytes
      // of a sub-block cut short are used first.
      if (got == 0) done = true;
      lastByte = 2 + got;
      curBit = (curBit - lastBit) + 16;
      lastBit = (2 + got) * 8;
    }
    // The code lies in the one, two or three bytes from curBit / 8 on
    // (curBit stays below 48 after a refill, so they are in the buffer).
    const int at = curBit / 8;
    if (curBit < 0 || at + 2 >= static_cast<int>(sizeof buf)) return -1;
    const unsigned bits = unsigned(buf[at]) | (unsigned(buf[at + 1]) << 8) | (unsigned(buf[at + 2]) << 16);
    curBit += n;
    return static_cast<int>((bits >> ((curBit - n) % 8)) & ((1u << n) - 1));
  }

  bool push(int v) {
    if (sp >= STACK_SIZE) return false;
    stack[sp++] = v;
    return true;
  }

  void resetTables() {
    for (int i = 0; i < TABLE_SIZE; i++) {
      prefix[i] = 0;
      suffix[i] = i < clearCode ? i : 0;
    }
    codeSize = initCodeSize + 1;
    slotLimit = 2 * clearCode;
    nextFree = clearCode + 2;
    sp = 0;
  }

  void startImage(int c) {
    initCodeSize = c;
    clearCode = 1 << c;
    endCode = clearCode + 1;
    codeSize = c + 1;
    nextFree = clearCode + 2;
    slotLimit = 2 * clearCode;
    sp = 0;
    curBit = lastBit = 0;
    lastByte = 2;
    done = false;
    zeroDataBlock = false;
    fresh = true;
  }

  // The next colour index of the picture; negative when the data ends.
  int nextIndex() {
    if (sp > 0) return stack[--sp];
    int code = getCode(codeSize);
    if (code < 0) return code;
    if (fresh) {
      fresh = false;
      code = clearCode;
    }
    if (code == clearCode) {
      if (clearCode >= TABLE_SIZE) return -2;
      resetTables();
      do {
        firstCode = getCode(codeSize);
      } while (firstCode == clearCode);
      prevCode = firstCode;
      return firstCode;
    }
    if (code == endCode) {
      if (!zeroDataBlock && !done) skipDataBlocks();
      return -2;
    }
    const int incode = code;
    if (code >= nextFree) {
      push(firstCode);
      code = prevCode;
    }
    while (code >= clearCode) {
      // A table that loops on itself, or one longer than the stack, ends
      // the string here.
      if (!push(suffix[code])) return code;
      if (prefix[code] == code) return code;
      code = prefix[code];
    }
    firstCode = suffix[code];
    if (!push(firstCode)) return code;
    if (nextFree < TABLE_SIZE) {
      prefix[nextFree] = prevCode;
      suffix[nextFree] = firstCode;
      nextFree++;
      if (nextFree >= slotLimit && slotLimit < TABLE_SIZE) {
        slotLimit *= 2;
        codeSize++;
      }
    }
    prevCode = incode;
    return stack[--sp];
  }

  // Reads one picture of width x height into indices (rows top to bottom).
  // NULL when the file ends before the code size or nothing can be
  // allocated.
  unsigned char *readImage(int width, int height, bool interlaced) {
    int c = fgetc(fp);
    if (c == EOF) return nullptr;
    unsigned char *image = static_cast<unsigned char *>(calloc(size_t(width) * size_t(height), 1));
    if (image == nullptr) {
      fprintf(stderr, "Cannot allocate space for image data\n");
      return nullptr;
    }
    // A code size beyond the table's 12 bits can name no code: the
    // picture ends before its first pixel.
    if (c > MAX_LZW_BITS - 1) return image;
    startImage(c);

    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(height));
    if (interlaced) {
      static const int start[4] = {0, 4, 2, 1};
      static const int step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; pass++)
        for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
    } else {
      for (int y = 0; y < height; y++) rows.push_back(y);
    }
    for (int y : rows) {
      unsigned char *row = image + size_t(y) * size_t(width);
      for (int x = 0; x < width; x++) {
        int v = nextIndex();
        if (v < 0) return image;
        row[x] = static_cast<unsigned char>(v);
      }
    }
    nextIndex();
    return image;
  }
};

unsigned readShort(const unsigned char *p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }

}  // namespace

unsigned char *readGIF(FILE *fp, int &width, int &height, GIFColor *colors, int &numColors, int &transparent,
                       int &errorCode, ImageAllowance *allowance) {
  std::unique_ptr<GifDecoder> d(new (std::nothrow) GifDecoder);
  width = height = 0;
  numColors = 0;
  transparent = -1;
  errorCode = 0;
  if (d == nullptr) return nullptr;
  d->fp = fp;
  fillColors(colors, nullptr, 0);

  unsigned char header[6];
  if (!d->readBytes(header, 6)) {
    errorCode = -1;
    return nullptr;
  }
  if (memcmp(header, "GIF", 3) != 0) {
    errorCode = -2;
    return nullptr;
  }
  if (memcmp(header + 3, "87a", 3) != 0 && memcmp(header + 3, "89a", 3) != 0) {
    errorCode = -3;
    return nullptr;
  }
  unsigned char screen[7];
  if (!d->readBytes(screen, 7)) {
    errorCode = -4;
    return nullptr;
  }
  // Without a global table no index has a colour (all are black) until a
  // local table gives some.
  if ((screen[4] & 0x80) && !d->readColorTable(screen[4], colors, numColors)) {
    errorCode = -5;
    return nullptr;
  }

  for (;;) {
    int c = fgetc(fp);
    if (c == EOF) {
      errorCode = -6;
      return nullptr;
    }
    if (c == ';') {
      errorCode = -7;  // the trailer before any picture
      return nullptr;
    }
    if (c == '!') {
      int label = fgetc(fp);
      if (label == EOF) {
        errorCode = -8;
        return nullptr;
      }
      unsigned char block[255];
      int got = 0;
      int count = d->getDataBlock(block, got);
      if (label == 0xF9 && count >= 4) {
        d->disposal = (block[0] >> 2) & 7;
        d->inputFlag = (block[0] >> 1) & 1;
        d->delay = static_cast<int>(readShort(block + 1));
        if (block[0] & 1) d->transparent = block[3];
      }
      if (count > 0) d->skipDataBlocks();
      continue;
    }
    if (c != ',') {
      errorCode = -9;  // the file is refused; reading goes on
      continue;
    }
    unsigned char desc[9];
    if (!d->readBytes(desc, 9)) {
      errorCode = -10;
      return nullptr;
    }
    const int w = static_cast<int>(readShort(desc + 4));
    const int h = static_cast<int>(readShort(desc + 6));
    if ((desc[8] & 0x80) && !d->readColorTable(desc[8], colors, numColors)) {
      errorCode = -11;
      return nullptr;
    }
    if (!imageSizeAllowed(w, h, 3, allowance)) {
      errorCode = -12;  // no picture, or one too large to hold
      return nullptr;
    }
    width = w;
    height = h;
    unsigned char *image = d->readImage(w, h, (desc[8] & 0x40) != 0);
    transparent = d->transparent;
    return image;
  }
}

SbBool ReadGIFImage(const char *fileName, int &width, int &height, int &numComponents, unsigned char *&bytes,
                    ImageAllowance *allowance) {
  width = height = numComponents = 0;
  bytes = nullptr;
  FILE *fp = fopen(fileName, "r");
  if (fp == nullptr) return FALSE;
  GIFColor colors[256];
  int w = 0, h = 0, numColors = 0, transparent = -1, error = 0;
  unsigned char *indices = readGIF(fp, w, h, colors, numColors, transparent, error, allowance);
  fclose(fp);
  if (error != 0 || indices == nullptr) {
    free(indices);
    return FALSE;
  }
  unsigned char *pixels = new (std::nothrow) unsigned char[size_t(w) * size_t(h) * 3];
  if (pixels == nullptr) {
    free(indices);
    return FALSE;
  }
  for (int y = 0; y < h; y++) {
    const unsigned char *in = indices + size_t(y) * size_t(w);
    unsigned char *out = pixels + size_t(h - 1 - y) * size_t(w) * 3;
    for (int x = 0; x < w; x++, out += 3) {
      const int i = in[x];
      if (i < numColors) {
        out[0] = static_cast<unsigned char>(colors[i].red >> 8);
        out[1] = static_cast<unsigned char>(colors[i].green >> 8);
        out[2] = static_cast<unsigned char>(colors[i].blue >> 8);
      } else {
        out[0] = out[1] = out[2] = 0;
      }
    }
  }
  free(indices);
  width = w;
  height = h;
  numComponents = 3;
  bytes = pixels;
  return TRUE;
}
