// Glyph bitmaps: making glyphs of bitmap and outline fonts under a font's
// transform, handing them out shaped for glBitmap, and string widths.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "flint.h"

namespace {

// Rows are stored in 16-bit words, hence the factor 2: with 2 words per row, row 3 starts at byte
// 12.
inline unsigned char *rowOf(const FLbm *bm, int r) {
  return reinterpret_cast<unsigned char *>(bm->bits) + static_cast<size_t>(r) * bm->wordsPerRow * 2;
}
// The leftmost pixel is the highest bit of its byte: x = 10 lies in byte 1 under the mask 0x20.
// There is no range check, so callers must stay inside the bitmap.
inline bool pixel(const FLbm *bm, int x, int y) { return (rowOf(bm, y)[x >> 3] >> (7 - (x & 7))) & 1; }
inline void setPixel(FLbm *bm, int x, int y) { rowOf(bm, y)[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7)); }

// Kept between calls so its memory is reused; __fl_bmzoomdown refills it each time before
// counting.
std::vector<unsigned char> counts;  // the reduction's count buffer

// The high byte of the code is the row and the low byte the column. With rows from 0x21 and
// columns 0x21 to 0x7e, 94 wide, code 0x2230 gives 1 * 94 + 15 = 109. A code outside the grid
// gives -1.
int glyphIndex(const FLfont *f, unsigned code) {
  int row = (code >> 8) & 0xff, col = code & 0xff;
  if (row < f->firstRow || row > f->lastRow || col < f->firstCol || col > f->lastCol) return -1;
  return (row - f->firstRow) * (f->lastCol - f->firstCol + 1) + (col - f->firstCol);
}

// Passes the base's advance through the font's matrix. With rounding on, each glyph moves by whole
// pixels: 6.5 becomes 7 and 7.4 becomes 7.
void advanceOf(const FLfont *f, double x, double y, FLglyph *g) {
  double ax = f->transform[0] * x + f->transform[1] * y;
  double ay = f->transform[2] * x + f->transform[3] * y;
  if (f->rounding) {
    ax = floor(ax + 0.5);
    ay = floor(ay + 0.5);
  }
  g->xadvance = static_cast<float>(ax);
  g->yadvance = static_cast<float>(ay);
}

// Builds one glyph from the base's bitmap. The same index serves both fonts because makeInstance
// copies the base's column and row range.
void bitmapFontGlyph(FLfont *f, unsigned code) {
  int i = glyphIndex(f, code);
  if (i < 0 || i >= f->glyphCount || !f->base || i >= f->base->glyphCount) return;
  FLglyph *bg = f->base->glyphs[i];
  if (!bg || bg == FL_GLYPH_MARK || !bg->bitmap1) {
    // Replaces the mark with null so the missing glyph isn't tried again through the mark.
    f->glyphs[i] = nullptr;
    return;
  }
  FLglyph *g = __fl_newcd();
  f->glyphs[i] = g;
  if (!g) return;
  advanceOf(f, bg->xadvance, bg->yadvance, g);
  if (f->zoom == 1) {
    // An unchanged bitmap is cloned rather than shared, because the instance and its base are
    // freed independently.
    g->bitmap1 = f->transformNeeded ? __fl_transbm(bg->bitmap1, f->transform, f->inverse) : __fl_bmclone(bg->bitmap1);
    g->bitmapCount = 1;
  } else {
    // Enlarges by the zoom factor, then reduces. At a pixel scale of 1, a 12 pixel font on a 48
    // pixel base has scale 0.25; times 4 that is 1, so the full detail of the base goes into the
    // reduction.
    double t[6], inv[6];
    memcpy(t, f->transform, sizeof t);
    __fl_scalemat(t, f->zoom);
    // On this and the next early return the glyph keeps its advance but gets no bitmap, so it
    // still counts in string widths.
    if (!__fl_invertmat2(t, inv)) return;
    FLbm *big = __fl_transbm(bg->bitmap1, t, inv);
    if (!big) return;
    __fl_bmzoomdown(big, &g->bitmap1, &g->bitmap2, f->zoom);
    free(big);
    g->bitmapCount = 2;
  }
}

// Works like bitmapFontGlyph, but draws from the outline and indexes by the distance from
// firstCode instead of by row and column.
void outlineFontGlyph(FLfont *f, unsigned code) {
  if (!f->base || !f->base->outline) return;
  int i = static_cast<int>(code) - f->firstCode;
  if (i < 0 || i >= f->glyphCount) return;
  chardesc *cd = __fl_getchardesc(f->base->outline, static_cast<int>(code));
  if (!cd || !cd->data) {
    f->glyphs[i] = nullptr;
    return;
  }
  FLglyph *g = __fl_newcd();
  f->glyphs[i] = g;
  if (!g) return;
  advanceOf(f, cd->xadvance, cd->yadvance, g);
  if (f->zoom == 1) {
    g->bitmap1 = __fl_polychartobm(cd, f->transform, 0.6f);
    g->bitmapCount = 1;
  } else {
    // The enlargement is applied to a copy, since the font's own matrix serves every other glyph
    // too.
    double t[6];
    memcpy(t, f->transform, sizeof t);
    __fl_scalemat(t, f->zoom);
    FLbm *big = __fl_polychartobm(cd, t, 1.5f);
    if (!big) return;
    __fl_bmzoomdown(big, &g->bitmap1, &g->bitmap2, f->zoom);
    free(big);
    g->bitmapCount = 2;
  }
}

}  // namespace

// The glyph layout the library asks of bitmap font readers: rows padded to
// bytes, 8-bit units, most significant bit and byte first.
int __fl_glyphFormat(void) {
  // With these settings no padding or unit bit is added, and the result is 3: 2 for the bit order
  // and 1 for the byte order.
  const int scanlinePad = 8, bitmapPad = 0, scanlineUnit = 8;
  const bool msbBit = true, msbByte = true;
  int format = 0;
  switch (scanlinePad) {
    case 8:
      break;
    case 16:
      format |= 0x100;
      break;
    case 32:
      format |= 0x200;
      break;
    default:
      fprintf(stderr, "bogus scanline pad value: %d\n", scanlinePad);
      break;
  }
  switch (scanlineUnit) {
    case 8:
      break;
    case 16:
      format |= 0x1000;
      break;
    case 32:
      format |= 0x2000;
      break;
    default:
      fprintf(stderr, "bogus scanline unit value: %d\n", scanlineUnit);
      break;
  }
  switch (bitmapPad) {
    case 0:
      break;
    case 1:
      format |= 4;
      break;
    case 2:
      format |= 8;
      break;
    default:
      fprintf(stderr, "bogus bitmap pad value: %d\n", bitmapPad);
      break;
  }
  if (msbBit) format |= 2;
  if (msbByte) format |= 1;
  return format;
}

void __fl_scalemat(double *t, double s) {
  // Only the 2 by 2 part is scaled; the last two entries of a font matrix are left alone.
  for (int i = 0; i < 4; i++) t[i] *= s;
}

// Accepts only an unrotated, unmirrored matrix with exactly equal diagonal entries. The size is
// written only on success, and the negated test also refuses NaN.
int __fl_isUniformScale(const double *t, double *size) {
  if (t[1] != 0 || t[2] != 0 || t[0] != t[3] || !(t[0] > 0)) return 0;
  *size = t[0];
  return 1;
}

// For any other base kind the entry keeps its mark, which is why callers test for the mark again
// afterwards.
void __fl_makeGlyph(FLfont *f, unsigned code) {
  if (f->baseKind == 1)
    bitmapFontGlyph(f, code);
  else if (f->baseKind == 2)
    outlineFontGlyph(f, code);
}

FLbm *__fl_bmclone(const FLbm *bm) {
  FLbm *c = __fl_bmnew(bm->width, bm->height);
  if (!c) return nullptr;
  c->xorig = bm->xorig;
  c->yorig = bm->yorig;
  c->xmove = bm->xmove;
  c->ymove = bm->ymove;
  memcpy(c->bits, bm->bits, __fl_bmbytes(bm));
  return c;
}

// Works backwards: each target pixel is mapped through the inverse to the source pixel it falls
// on, so enlarging leaves no holes. The caller owns the result.
FLbm *__fl_transbm(const FLbm *bm, const double *t, const double *inv) {
  int w = bm->width, h = bm->height;
  double ox = bm->xorig, oy = bm->yorig;
  // The corners are taken relative to the glyph's origin, so the origin stays fixed under the
  // transform.
  double cx[4] = {-ox, w - ox, w - ox, -ox}, cy[4] = {-oy, -oy, h - oy, h - oy};
  double minx = 10000, miny = 10000, maxx = -10000, maxy = -10000;
  for (int i = 0; i < 4; i++) {
    double x, y;
    __fl_transpoint(t, cx[i], cy[i], &x, &y);
    if (x < minx) minx = x;
    if (x > maxx) maxx = x;
    if (y < miny) miny = y;
    if (y > maxy) maxy = y;
  }
  // The box grows outward to whole pixels. A 10 by 8 bitmap with its origin at 0 and a scale of
  // 1.5 gives 15 by 12.
  double x0 = floor(minx), y0 = floor(miny);
  double nw = ceil(maxx) - x0, nh = ceil(maxy) - y0;
  if (!(nw <= 32767) || !(nh <= 32767)) return nullptr;  // left out, never truncated
  FLbm *out = __fl_bmnew(nw < 1 ? 1 : static_cast<int>(nw), nh < 1 ? 1 : static_cast<int>(nh));
  if (!out) return nullptr;
  double stepx = inv[0], stepy = inv[2];
  for (int i = 0; i < out->height; i++) {
    double sx, sy;
    // Samples at pixel centres, hence the 0.5. Only the start of each row needs the full
    // transform; along the row the source position moves by the inverse's first column.
    __fl_transpoint(inv, x0 + 0.5, y0 + i + 0.5, &sx, &sy);
    sx += ox;
    sy += oy;
    for (int j = 0; j < out->width; j++, sx += stepx, sy += stepy) {
      if (sx >= 0 && sx < w && sy >= 0 && sy < h && pixel(bm, static_cast<int>(sx), static_cast<int>(sy)))
        setPixel(out, j, i);
    }
  }
  out->xorig = static_cast<float>(0.0 - x0);  // never -0
  out->yorig = static_cast<float>(0.0 - y0);  // never -0
  return out;
}

// Counts the set pixels in each factor by factor cell and sorts the cells into a solid and a
// partial bitmap of equal size and origin. On failure neither output pointer is written.
void __fl_bmzoomdown(const FLbm *bm, FLbm **solid, FLbm **partial, int factor) {
  // Counts are held in bytes: 15 * 15 = 225 fits, while 16 * 16 = 256 would wrap to 0.
  if (factor < 1 || factor > 15) return;
  double f = factor;
  // Cells are aligned to the origin, not the bitmap's edge. With an origin of 2, a width of 10 and
  // a factor of 4, u is -1 and w is 2 + 1 = 3, and the reduced origin becomes 1.
  int u = static_cast<int>(floor(-bm->xorig / f));
  int v = static_cast<int>(floor(-bm->yorig / f));
  int w = static_cast<int>(ceil((bm->width - bm->xorig) / f)) - u;
  int h = static_cast<int>(ceil((bm->height - bm->yorig) / f)) - v;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  size_t cells = static_cast<size_t>(w) * h;
  counts.assign(cells, 0);
  int tx = static_cast<int>(bm->xorig), ty = static_cast<int>(bm->yorig);
  for (int i = 0; i < bm->height; i++) {
    const unsigned char *row = rowOf(bm, i);
    // Needs floor because integer division rounds towards zero: -2 / 4 would give cell 0 instead
    // of -1.
    int dr = static_cast<int>(floor(static_cast<double>(i - ty) / f)) - v;
    if (dr < 0 || dr >= h) continue;
    for (int j = 0; j < bm->width; j++) {
      if (!((row[j >> 3] >> (7 - (j & 7))) & 1)) continue;
      int dc = static_cast<int>(floor(static_cast<double>(j - tx) / f)) - u;
      if (dc < 0 || dc >= w) continue;
      counts[static_cast<size_t>(dr) * w + dc]++;
    }
  }
  FLbm *s = __fl_bmnew(w, h);
  FLbm *p = __fl_bmnew(w, h);
  if (!s || !p) {
    free(s);
    free(p);
    return;
  }
  s->xorig = p->xorig = static_cast<float>(-u);
  s->yorig = p->yorig = static_cast<float>(-v);
  // For a factor of 4 the limits are 15 and 7: a cell with all 16 pixels set is solid, 8 to 15 is
  // partial, and 7 or fewer is left out of both.
  int full = static_cast<int>(0.95 * factor * factor), half = static_cast<int>(0.45 * factor * factor);
  for (int i = 0; i < h; i++)
    for (int j = 0; j < w; j++) {
      int c = counts[static_cast<size_t>(i) * w + j];
      if (c > full)
        setPixel(s, j, i);
      else if (c > half)
        setPixel(p, j, i);
    }
  *solid = s;
  *partial = p;
}

// Hands out a copy of the glyph's first bitmap, building the glyph if it is still only marked. For
// a zoomed font that is the solid part alone. The caller returns it through flFreeBitmap.
extern "C" FLbitmap *flGetBitmap(int32_t font, uint32_t code) {
  if (!__fl_checkContext() || !__fl_selectFont(font)) return nullptr;
  FLfont *f = __fl_currentContext->curFont;
  if (!f->glyphs) return nullptr;
  int i = glyphIndex(f, code);
  if (i < 0 || i >= f->glyphCount) return nullptr;
  if (f->glyphs[i] == FL_GLYPH_MARK) __fl_makeGlyph(f, code);
  FLglyph *g = f->glyphs[i];
  if (!g || g == FL_GLYPH_MARK || !g->bitmap1) return nullptr;
  const FLbm *bm = g->bitmap1;
  FLbitmap *b = static_cast<FLbitmap *>(calloc(1, sizeof(FLbitmap)));
  // Rows are padded to 4 bytes, OpenGL's default unpack alignment: a width of 12 takes 4 bytes and
  // 33 takes 8.
  int rowBytes = (bm->width + 31) / 32 * 4;
  if (b) b->bitmap = static_cast<unsigned char *>(calloc(static_cast<size_t>(bm->height) * rowBytes, 1));
  if (!b || !b->bitmap) {
    fprintf(stderr, "Unable to allocate memory for a font.\n");
    free(b);
    return nullptr;
  }
  b->width = bm->width;
  b->height = bm->height;
  b->xorig = bm->xorig;
  b->yorig = bm->yorig;
  b->xmove = g->xadvance;
  b->ymove = 0.0f;
  // Copies only the bytes holding pixels; calloc has already zeroed the padding.
  int copy = (bm->width + 7) / 8;
  for (int r = 0; r < bm->height; r++) memcpy(b->bitmap + static_cast<size_t>(r) * rowBytes, rowOf(bm, r), copy);
  if (!__fl_pushHandout(FL_HANDOUT_BITMAP, 0, b, 0)) {
    fprintf(stderr, "Unable to allocate memory for a font.\n");
    free(b->bitmap);
    free(b);
    return nullptr;
  }
  return b;
}

extern "C" void flFreeBitmap(FLbitmap *bitmap) {
  // The pointer must be claimed from the handout list before it is read, so one that isn't listed
  // is never followed here.
  FLhandout *h = __fl_claimHandout(FL_HANDOUT_BITMAP, bitmap,
                                   "The specified character bitmap does not exist in the current context.\n");
  if (!h) return;
  free(bitmap->bitmap);
  free(bitmap);
  free(h);
}

// Adds up the advances of at most count codes, each codewidth bytes wide. It returns 0 at the
// first code outside the font's grid, with dx and dy holding the sum up to there.
extern "C" int flGetStringWidthN(int32_t font, const void *str, int32_t count, int32_t codewidth, float *dx,
                                 float *dy) {
  *dx = *dy = 0;
  if (codewidth != 1 && codewidth != 2 && codewidth != 4) return 0;
  if (!__fl_checkContext() || !__fl_selectFont(font)) return 0;
  FLfont *f = __fl_currentContext->curFont;
  if (!f->glyphs || !str) return 0;
  const unsigned char *p = static_cast<const unsigned char *>(str);
  for (; count > 0; count--, p += codewidth) {
    // Wider codes are read with memcpy because str need not be aligned; they are taken in the
    // machine's byte order.
    uint32_t code;
    if (codewidth == 1) {
      code = p[0];
    } else if (codewidth == 2) {
      uint16_t c16;
      memcpy(&c16, p, 2);
      code = c16;
    } else {
      memcpy(&code, p, 4);
    }
    // A zero code ends the string early, and that counts as success.
    if (code == 0) return 1;
    int row = (code >> 8) & 0xff, col = code & 0xff;
    if (row < f->firstRow || row > f->lastRow || col < f->firstCol || col > f->lastCol) return 0;
    int i = (row - f->firstRow) * (f->lastCol - f->firstCol + 1) + (col - f->firstCol);
    if (i >= f->glyphCount) continue;
    // The order matters: a missing glyph is looked up first, so an entry that comes back marked is
    // built by the next line. Whatever is still missing adds no width.
    if (!f->glyphs[i]) __fl_checkGlyph(f, code);
    if (f->glyphs[i] == FL_GLYPH_MARK) __fl_makeGlyph(f, code);
    FLglyph *g = f->glyphs[i];
    if (!g || g == FL_GLYPH_MARK) continue;
    *dx = static_cast<float>(*dx + g->xadvance);
    *dy = static_cast<float>(*dy + g->yadvance);
  }
  return 1;
}

extern "C" int flGetStringWidth(int32_t font, const char *str, float *dx, float *dy) {
  // Relies on the terminating zero; a longer string is measured only up to 32767 bytes.
  return flGetStringWidthN(font, str, 32767, 1, dx, dy);
}

extern "C" void flAAColor(uint32_t index1, uint32_t index2) {
  if (!__fl_checkContext()) return;
  FLcontext *ctx = __fl_currentContext;
  ctx->aaColor[0] = static_cast<float>(index1);
  ctx->aaColor[1] = static_cast<float>(index2);
  // The form tells which of the two colour sets applies. The other set keeps its values, and the
  // latest call wins.
  ctx->colorForm = 0;
}

extern "C" void flAACpack(uint32_t packed1, uint32_t packed2) {
  if (!__fl_checkContext()) return;
  FLcontext *ctx = __fl_currentContext;
  ctx->aaCpack[0] = packed1;
  ctx->aaCpack[1] = packed2;
  ctx->colorForm = 1;
}

extern "C" void flCpack(uint32_t packed) {
  if (!__fl_checkContext()) return;
  FLcontext *ctx = __fl_currentContext;
  // Keeps the top byte of each colour and replaces the lower three: 0x80112233 with 0xff445566
  // becomes 0x80445566.
  for (uint32_t &c : ctx->aaCpack) c = (c & 0xff000000u) | (packed & 0x00ffffffu);
  ctx->colorForm = 1;
}
