// Reading X bitmap font files: a buffered reader of plain, gzip (.gz) and
// compress (.Z) files, atoms, and PCF and BDF readers that give a font's
// information, properties, metrics, glyph bits and glyph names.
//
// Font files are outside input: every count, offset and size is checked
// against the file, and a bad file gives no font.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace fl {

// Atoms: small numbers standing for strings, made once per process.
uint32_t makeAtom(const char *text, size_t length, bool create);
const char *nameForAtom(uint32_t atom);

// A font file opened for buffered sequential reading, decompressing by suffix.
class FontFile {
 public:
  enum Kind { Plain, Gzip, Lzw };
  static FontFile *open(const char *path);
  ~FontFile();
  FontFile(const FontFile &) = delete;
  FontFile &operator=(const FontFile &) = delete;

  // Bytes read (short at the end of the data), or -1 on an error.
  long read(void *buffer, long count);
  // Next byte, or -1 at the end.
  int getc();
  // Skips count bytes: 0, or -1 when the data ends first.
  int skip(long count);
  // Back to the first byte.
  bool rewind();
  Kind kind() const { return kind_; }

 private:
  struct LzwState;
  FontFile() = default;
  long fill(unsigned char *dst, long count);
  long lzwRead(unsigned char *dst, long count);
  int lzwCode();
  bool lzwStart();

  Kind kind_ = Plain;
  int fd_ = -1;
  void *gz_ = nullptr;
  unsigned char buf_[8192];
  long pos_ = 0, len_ = 0;
  // compress (.Z) state
  LzwState *lzw_ = nullptr;
};

bool readWholeFile(const char *path, std::vector<unsigned char> &out);

struct CharMetrics {
  short leftSideBearing, rightSideBearing, characterWidth, ascent, descent;
  unsigned short attributes;
};

struct FontProp {
  uint32_t name;
  int32_t value;
  bool isString;
};

struct Glyph {
  CharMetrics metrics;
  std::vector<unsigned char> bits;  // rows top first, (width + 7) / 8 bytes, MSB first
};

// A whole bitmap font as the readers give it.
struct BitmapFont {
  int firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
  int defaultCh = 0;
  int drawDirection = 0;
  bool allExist = false, constantWidth = false;
  CharMetrics minbounds{}, maxbounds{}, inkMin{}, inkMax{};
  int fontAscent = 0, fontDescent = 0;
  std::vector<FontProp> props;
  std::vector<Glyph> glyphs;         // in file order
  std::vector<int> encoding;         // per code position: glyph index or -1
  bool hasExtra = false;             // glyph names and scalable widths
  std::vector<uint32_t> glyphNames;  // atoms, per glyph
  std::vector<int> sWidths;          // 1/1000 of the pixel size, per glyph
};

// Reads a .pcf or .bdf file (also .Z or .gz); null for any other suffix or a
// file that is not a valid font.
BitmapFont *openBitmapFont(const char *path);
BitmapFont *readPcf(const unsigned char *data, size_t size);
BitmapFont *readBdf(const unsigned char *data, size_t size);

// Suffix tests.
bool endsWith(const char *s, const char *suffix);

}  // namespace fl
