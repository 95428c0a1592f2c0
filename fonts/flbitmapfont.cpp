// Bitmap font files loaded whole, glyph records and glyph bitmaps.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <memory>

#include "flcharnames.h"
#include "flint.h"
#include "fontfile.h"

namespace {

// Head of the free list of glyph records, chained through next. It is shared by all contexts, and
// its blocks of 100 stay allocated for reuse.
FLglyph *glyphPool = nullptr;

// The first property of this name: its text (strings) or its value.
const fl::FontProp *findProp(const fl::BitmapFont &font, const char *name) {
  for (const fl::FontProp &p : font.props) {
    // An atom without a name gives null and is passed over.
    const char *n = fl::nameForAtom(p.name);
    if (n && strcmp(n, name) == 0) return &p;
  }
  return nullptr;
}

// A string property stores an atom in its value, so the text takes a second lookup. Null when the
// property is missing or numeric.
const char *stringProp(const fl::BitmapFont &font, const char *name) {
  const fl::FontProp *p = findProp(font, name);
  if (!p || !p->isString) return nullptr;
  return fl::nameForAtom(static_cast<uint32_t>(p->value));
}

// Gives 0 for a missing or string property, so callers can't tell that from a stored 0. Only the
// low 16 bits survive: 65537 becomes 1.
int intProp(const fl::BitmapFont &font, const char *name) {
  const fl::FontProp *p = findProp(font, name);
  if (!p || p->isString) return 0;
  return static_cast<short>(p->value);
}

// The misc fonts whose advances stay the glyph widths with printer-matched
// widths on, matched by file name (compressed with compress or gzip).
bool isFixedWidthMiscFile(const char *path) {
  // These match the whole base name: "/fonts/misc/5x8.pcf.gz" passes, while "5x8B.pcf.gz" and an
  // uncompressed "5x8.pcf" do not.
  static const char *const files[] = {"5x8", "6x13B", "9x15B", "olgl10", "olgl12", "olgl14", "olgl19", "nil2"};
  const char *slash = strrchr(path, '/');
  if (!slash) return false;
  // The directory must be a "misc" directory.
  const char *dirEnd = slash;
  // Walks back to the slash before, so that just the last directory is compared; the length test
  // rejects names such as "misc2".
  const char *dirStart = dirEnd;
  while (dirStart > path && dirStart[-1] != '/') dirStart--;
  if (dirEnd - dirStart != 4 || strncmp(dirStart, "misc", 4) != 0) return false;
  for (const char *f : files) {
    size_t n = strlen(f);
    if (strncmp(slash + 1, f, n) == 0 &&
        (strcmp(slash + 1 + n, ".pcf.Z") == 0 || strcmp(slash + 1 + n, ".pcf.gz") == 0))
      return true;
  }
  return false;
}

bool startsWithAny(const char *s, std::initializer_list<const char *> prefixes) {
  for (const char *p : prefixes)
    if (strncmp(s, p, strlen(p)) == 0) return true;
  return false;
}

// Source rows are packed to whole bytes, so a glyph 9 pixels wide has 2 bytes per row. Empty bits
// are passed as null, which still yields a record with a blank bitmap and its metrics.
FLglyph *glyphFrom(const fl::Glyph &g, float xadvance) {
  const fl::CharMetrics &m = g.metrics;
  int w = m.rightSideBearing - m.leftSideBearing;
  return __fl_glyphFromRows(m.leftSideBearing, m.rightSideBearing, m.characterWidth, m.ascent, m.descent,
                            g.bits.empty() ? nullptr : g.bits.data(), (w + 7) / 8, xadvance);
}

// Returns the first position with this name, or -1. Callers use that position for glyphs and
// sWidths too, so the three arrays must run in parallel.
int findGlyphByName(const fl::BitmapFont &font, const char *name) {
  uint32_t atom = fl::makeAtom(name, strlen(name), false);
  if (!atom) return -1;
  for (size_t j = 0; j < font.glyphNames.size(); j++)
    if (font.glyphNames[j] == atom) return static_cast<int>(j);
  return -1;
}

}  // namespace

FLglyph *__fl_newcd(void) {
  // An empty pool is refilled with a block of 100 records; null comes back only if that allocation
  // fails.
  if (!glyphPool) {
    FLglyph *block = static_cast<FLglyph *>(calloc(100, sizeof(FLglyph)));
    if (!block) return nullptr;
    for (int i = 0; i < 100; i++) {
      block[i].next = glyphPool;
      glyphPool = &block[i];
    }
  }
  FLglyph *g = glyphPool;
  glyphPool = g->next;
  // A reused record still has its old bitmap pointers and next link, so it is cleared on the way
  // out.
  memset(g, 0, sizeof *g);
  return g;
}

// A glyph record with one bitmap from a glyph's metrics and its rows (top
// row first, rowBytes apart; none for a glyph without bits).
FLglyph *__fl_glyphFromRows(int left, int right, int width, int ascent, int descent, const unsigned char *rows,
                            int rowBytes, float xadvance) {
  int w = right - left, h = ascent + descent;
  FLbm *bm = __fl_bmnew(w, h);
  if (!bm) return nullptr;
  FLglyph *cd = __fl_newcd();
  if (!cd) {
    // The header and the pixels are one allocation, so a single free releases both.
    free(bm);
    return nullptr;
  }
  // The origin is measured from the lower left corner of the bitmap: a left bearing of -1 gives
  // xorig 1, and a descent of 3 gives yorig 3.
  bm->xorig = static_cast<float>(-left);
  bm->yorig = static_cast<float>(descent);
  bm->xmove = static_cast<float>(width);
  bm->ymove = 0;
  // A glyph without ink, such as a space, has w or h of 0. __fl_bmnew has then made at least one
  // blank pixel each way, and copying would read rows that the source doesn't have.
  if (rows && w > 0 && h > 0) __fl_copyrasters(bm, rows, rowBytes);
  cd->xadvance = xadvance;
  cd->yadvance = 0;
  cd->bitmapCount = 1;
  cd->bitmap1 = bm;
  cd->bitmap2 = nullptr;
  return cd;
}

// Returns the record alone to the pool. Its bitmaps must be released first, as __fl_freeglyph
// does, or their pointers are lost at the next reuse.
void __fl_freecd(FLglyph *g) {
  g->next = glyphPool;
  glyphPool = g;
}

void __fl_freeglyph(FLglyph *g) {
  free(g->bitmap1);
  free(g->bitmap2);
  __fl_freecd(g);
}

FLbm *__fl_bmnew(int width, int height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  // Width and height are stored as short, which sets this limit.
  if (width > 32767 || height > 32767) {
    fprintf(stderr, "Unable to allocate memory for a font.\n");
    return nullptr;
  }
  // Rows are padded to 16-bit words: a width of 16 takes 1 word, a width of 17 takes 2.
  int words = (width - 1) / 16 + 1;
  size_t bytes = static_cast<size_t>(height) * words * 2;
  // One zeroed block holds the header followed by the pixels, so unused padding bits are 0 and
  // bits must not be freed on its own.
  FLbm *bm = static_cast<FLbm *>(calloc(1, sizeof(FLbm) + bytes));
  if (!bm) {
    fprintf(stderr, "Unable to allocate memory for a font.\n");
    return nullptr;
  }
  bm->bits = reinterpret_cast<unsigned short *>(bm + 1);
  bm->width = static_cast<short>(width);
  bm->height = static_cast<short>(height);
  bm->wordsPerRow = static_cast<short>(words);
  return bm;
}

// Size of the pixels alone, without the header in front of them.
size_t __fl_bmbytes(const FLbm *bm) { return static_cast<size_t>(bm->height) * bm->wordsPerRow * 2; }

// Turns the rows over, since the source starts at the top and the bitmap at the bottom: with
// height 10, row 0 lands in row 9. Each side keeps its own row stride, and only the bytes that
// hold pixels are copied; at width 17 that is 3 of the 4 bytes in a row. The source must have
// height full rows.
void __fl_copyrasters(FLbm *bm, const unsigned char *src, int srcRowBytes) {
  unsigned char *dst = reinterpret_cast<unsigned char *>(bm->bits);
  int rowBytes = (bm->width + 7) / 8;
  int dstRow = bm->wordsPerRow * 2;
  for (int n = 0; n < bm->height; n++)
    memcpy(dst + static_cast<size_t>(bm->height - 1 - n) * dstRow, src + static_cast<size_t>(n) * srcRowBytes,
           rowBytes);
}

// Each class is a separate bit, with 1 for anything not in the table. A missing registry or
// encoding gives 1 at once, before the family is looked at; otherwise a printer family overrides
// the table's class with 4.
int __fl_charsetClass(const char *registry, const char *encoding, const char *family) {
  if (!registry || !encoding) return 1;
  static const struct {
    const char *registry, *encoding;
    int cls;
  } table[] = {{"ISO8859", "1", 2},        {"DEC", "DECTECH", 128},    {"JISX0208.1976", "0", 16},
               {"JISX0201.1976", "0", 32}, {"SunOLcursor", "1", 256},  {"SunOLglyph", "1", 1024},
               {"FONTSPECIFIC", "", 8},    {"JISX0208.1983", "0", 64}, {"KSC5601.1987", "0", 2048},
               {"GB2312.1980", "0", 4096}};
  int cls = 1;
  for (const auto &t : table)
    if (strcmp(registry, t.registry) == 0 && strcmp(encoding, t.encoding) == 0) {
      cls = t.cls;
      break;
    }
  if (family)
    for (const char *f : __fl_printerFamilies)
      if (strcasecmp(family, f) == 0) cls = 4;
  return cls;
}

FLfont *__fl_readBitmapFont(const char *name, const char *path, int pixelSize, int count, char **names, int) {
  // The loaded file is released on every return, so whatever the font keeps has to be copied out
  // of it.
  std::unique_ptr<fl::BitmapFont> font(fl::openBitmapFont(path));
  if (!font || font->glyphs.empty()) return nullptr;
  const fl::BitmapFont &xf = *font;
  int nglyphs = static_cast<int>(xf.glyphs.size());
  FLfont *f = __fl_newfont(1, xf.drawDirection, xf.allExist, xf.defaultCh, static_cast<int>(xf.props.size()),
                           xf.fontAscent, xf.fontDescent, xf.firstCol, xf.lastCol, xf.firstRow, xf.lastRow, xf.firstCol,
                           xf.firstCol + nglyphs - 1, static_cast<float>(pixelSize));
  if (!f) return nullptr;
  auto bounds = [](const fl::CharMetrics &m) {
    return FLbounds{m.leftSideBearing, m.rightSideBearing, m.characterWidth, m.ascent, m.descent, 0};
  };
  f->minbounds = bounds(xf.inkMin);
  f->maxbounds = bounds(xf.inkMax);
  if (!xf.props.empty()) {
    f->props = static_cast<FLfontProp *>(malloc(sizeof(FLfontProp) * xf.props.size()));
    if (!f->props) {
      fprintf(stderr, "Unable to allocate memory for a font.\n");
      __fl_freefont(f);
      return nullptr;
    }
    for (size_t i = 0; i < xf.props.size(); i++) f->props[i] = {xf.props[i].name, xf.props[i].value};
  }
  f->references = 0;
  if (!__fl_nameFont(f, name, "Unable to allocate memory for a font.\n")) return nullptr;
  // The vertical resolution is preferred, then the general one; if both give 0, 72 is stored
  // further down.
  int resolution = intProp(xf, "RESOLUTION_Y");
  if (resolution == 0) resolution = intProp(xf, "RESOLUTION");
  f->charClass = __fl_charsetClass(stringProp(xf, "CHARSET_REGISTRY"), stringProp(xf, "CHARSET_ENCODING"),
                                   stringProp(xf, "FAMILY_NAME"));

  bool printer = __fl_printermatched && xf.hasExtra;
  // With a caller's list of names, code i gets the glyph called names[i]. This needs the glyph
  // names and scalable widths of the extra data; class 8 fonts and other counts keep the file's
  // own encoding.
  if (count >= 1 && count <= 256 && xf.hasExtra && f->charClass != 8) {
    int cols = f->lastCol - f->firstCol + 1;
    for (int i = 0; i < count; i++) {
      int row = (i / 256) % 256, col = i % 256;
      if (row < f->firstRow || row > f->lastRow || col < f->firstCol || col > f->lastCol) continue;
      // Cells are stored row by row from the first row and column: with columns 32 to 255 in row
      // 0, code 65 goes to index 33.
      int index = (row - f->firstRow) * cols + (col - f->firstCol);
      if (!names || !names[i] || strncmp(names[i], ".notdef", 7) == 0) continue;
      int j = findGlyphByName(xf, names[i]);
      if (j < 0) continue;
      // Scalable widths are in thousandths of the pixel size: 500 at 12 pixels gives an advance of
      // 6.0.
      float adv = __fl_printermatched ? pixelSize * xf.sWidths[j] / 1000.0f : xf.glyphs[j].metrics.characterWidth;
      f->glyphs[index] = glyphFrom(xf.glyphs[j], adv);
      if (!f->glyphs[index]) {
        // A glyph that can't be made gives up the whole font, so callers don't receive a partly
        // filled one.
        __fl_freefont(f);
        return nullptr;
      }
    }
  } else {
    const char *const *table = __fl_charnames;
    if (strcmp(name, "Symbol") == 0) table = __fl_symbolnames;
    if (strcmp(name, "ZapfDingbats") == 0) table = __fl_dingbatnames;
    bool ownWidth = startsWithAny(name, {"LucidaBright", "LucidaSansTypewriter"}) || isFixedWidthMiscFile(path);
    bool scalable = startsWithAny(name, {"Fixed", "Clean", "Sony-Fixed", "Hebrew", "OpenLook", "Ryumin", "Gothic",
                                         "BitstreamDECtechTerminal", "DECtechTerminal"});
    int n = static_cast<int>(xf.encoding.size());
    // Limited by both arrays, as the encoding may be longer than the font's glyph table.
    for (int i = 0; i < n && i < f->glyphCount; i++) {
      int g = xf.encoding[i];
      // A negative entry marks a code without a glyph.
      if (g < 0) continue;
      const fl::Glyph &glyph = xf.glyphs[g];
      float adv = glyph.metrics.characterWidth;
      // Printer-matched advances come from the glyph's own scalable width for the listed families,
      // and from the glyph carrying the standard name for the rest. Fonts with ownWidth keep the
      // bitmap's width.
      if (printer && !ownWidth) {
        if (scalable) {
          adv = pixelSize * xf.sWidths[g] / 1000.0f;
        } else {
          adv = 0;
          if (i < 224 && table[i]) {
            // The table's names start with '/', the font's do not, so the first character is
            // skipped: "/A" is looked up as "A".
            int j = findGlyphByName(xf, table[i] + 1);
            if (j >= 0) adv = pixelSize * xf.sWidths[j] / 1000.0f;
          }
        }
      }
      f->glyphs[i] = glyphFrom(glyph, adv);
      if (!f->glyphs[i]) {
        __fl_freefont(f);
        return nullptr;
      }
    }
  }
  f->constantWidth = xf.constantWidth;
  f->resolution = resolution ? resolution : 72;
  f->maxAdvance = f->maxbounds.characterWidth;
  f->maxHeight = f->maxHeight2 = f->maxbounds.ascent + f->maxbounds.descent;
  // Turns the smallest left bearing into a distance left of the origin: -2 gives 2. With a largest
  // right bearing of 11, maxInkWidth is 13, enough for the ink of any glyph within these bounds.
  f->leftExtent = -f->minbounds.leftSideBearing;
  f->maxDescent = f->maxbounds.descent;
  f->maxInkWidth = f->maxbounds.rightSideBearing - f->minbounds.leftSideBearing;
  return f;
}
