// Font records, font numbers and font creation.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "flint.h"

namespace {

// Holds -1 when there is nothing to go back to: no font was current, or the call worked on the
// current font.
int previousNumber = -1;  // font current before the last __fl_selectFont

// flCreateFont refuses a length equal to this, so the longest accepted name has 511 characters.
enum { kNameMax = 512 };

// Decides whether makeFont may hand out an existing font in place of the one just built. Number,
// reference count and base pointer are left out, since they may differ between equal fonts. The
// matrices are compared exactly, so the smallest difference in scale or angle gives a separate
// font.
bool isIdentical(const FLfont *a, const FLfont *b) {
  if (strcmp(a->name, b->name) != 0) return false;
  if (a->kind != b->kind || a->baseKind != b->baseKind || a->rounding != b->rounding || a->size != b->size)
    return false;
  if (a->firstCol != b->firstCol || a->lastCol != b->lastCol || a->firstRow != b->firstRow ||
      a->lastRow != b->lastRow || a->firstCode != b->firstCode || a->lastCode != b->lastCode ||
      a->glyphCount != b->glyphCount || a->transformNeeded != b->transformNeeded)
    return false;
  for (int i = 0; i < 6; i++)
    if (a->transform[i] != b->transform[i]) return false;
  if (a->zoom != b->zoom || a->constantWidth != b->constantWidth || a->charClass != b->charClass ||
      a->resolution != b->resolution)
    return false;
  // Tolerance counts for outline bases alone; instances of bitmap fonts that differ only in it are
  // still shared.
  if (a->baseKind == 2 && a->tolerance != b->tolerance) return false;
  return true;
}

// Both the number and the name must match, within the bucket chosen by the name's hash. On success
// prev receives the chain predecessor, or null for the bucket's head, which is what
// __fl_deleteFont needs to unlink the font. When nothing is found, prev is left as it was.
FLfont *findFont(const char *name, int number, FLfont **prev) {
  FLcontext *ctx = __fl_currentContext;
  FLfont *before = nullptr;
  for (FLfont *f = ctx->fonts[__fl_hashstring(name)]; f; before = f, f = f->next)
    if (f->number == number && strcmp(f->name, name) == 0) {
      if (prev) *prev = before;
      return f;
    }
  return nullptr;
}

// Handles are hashed by number, unlike fonts, which are hashed by name. A null prev means the
// caller doesn't want the predecessor; otherwise it is written only on success.
fhandle *findHandle(int number, fhandle **prev) {
  FLcontext *ctx = __fl_currentContext;
  fhandle *before = nullptr;
  for (fhandle *h = ctx->handles[number % FL_BUCKETS]; h; before = h, h = h->next)
    if (h->number == number) {
      if (prev) *prev = before;
      return h;
    }
  return nullptr;
}

// Builds a font that draws base under the given matrix. The result is not yet in any table and
// still has number -1; makeFont either links it or throws it away in favour of an identical one.
// On success it has added one reference to base, which the caller must give back if it drops the
// instance.
FLfont *makeInstance(FLfont *base, float a, float b, float c, float d) {
  FLcontext *ctx = __fl_currentContext;
  double s = static_cast<double>(base->size) * ctx->pixelScale;
  // The factor turns the base's own units into pixels. With a base size of 1000, a pixel scale of
  // 1 and a = d = 12, k is 0.001, the diagonal becomes 0.012 and the instance's size 12. A base
  // size of zero would divide by zero, so k is then 1.
  double k = s > 0 ? 1.0 / s : 1.0;
  double t[6] = {k * a, k * b, k * c, k * d, 0, 0};
  FLfont *f = __fl_newfont(1, base->drawDirection, base->allExist, base->defaultCh, base->nprops, base->ascent,
                           base->descent, base->firstCol, base->lastCol, base->firstRow, base->lastRow, base->firstCode,
                           base->lastCode, static_cast<float>(k * a * base->size));
  if (!f) return nullptr;
  // __fl_nameFont has already freed the record when it fails, so freeing it here again would be a
  // double free. The base reference is taken further down, so these early returns have nothing to
  // undo.
  if (!__fl_nameFont(f, base->name, "Unable to allocate memory for a font.\n")) return nullptr;
  memcpy(f->transform, t, sizeof t);
  f->rounding = 0;
  double det = t[0] * t[3] - t[1] * t[2];
  // A nearly singular matrix has no usable inverse. The inverse then keeps the identity set by
  // __fl_newfont, and transformNeeded stays 1.
  if (fabs(det) >= 1e-10) {
    __fl_invertmat2(t, f->inverse);
    double q;
    if (__fl_isUniformScale(t, &q)) {
      // Shrinking and enlarging are judged alike by taking the larger of q and 1/q: a scale of 0.8
      // counts as 1.25. Below the context's tolerance the base bitmaps are used unchanged.
      if ((q > 1.0 / q ? q : 1.0 / q) < ctx->scaleTolerance) f->transformNeeded = 0;
      if (!__fl_printermatched) f->rounding = 1;
    }
  }
  base->references++;
  f->base = base;
  f->baseKind = base->kind;
  // Large glyphs are drawn once at their final size. Smaller ones are drawn four times too big and
  // reduced to a solid and a partial bitmap; for bitmap bases this happens only when bitmapZoom is
  // set.
  if (f->size >= ctx->zoomThreshold)
    f->zoom = 1;
  else if (base->kind != 1)
    f->zoom = 4;
  else
    f->zoom = ctx->bitmapZoom != 0 ? 4 : 1;
  // Characters the base has are marked, not built; the mark is replaced by a real glyph on first
  // use through __fl_makeGlyph. A null entry means the base has no such character.
  if (base->kind == 1) {
    for (int i = 0; i < f->glyphCount && i < base->glyphCount; i++)
      if (base->glyphs[i]) f->glyphs[i] = FL_GLYPH_MARK;
  } else if (base->kind == 2 && base->outline) {
    // Outline characters are looked up by code, so entry i stands for firstCode + i, the same
    // mapping outlineFontGlyph uses.
    for (int i = 0; i < f->glyphCount; i++) {
      chardesc *cd = __fl_getchardesc(base->outline, f->firstCode + i);
      if (cd && cd->data) f->glyphs[i] = FL_GLYPH_MARK;
    }
  }
  // These must be copied before makeFont calls isIdentical, which compares them.
  f->constantWidth = base->constantWidth;
  f->charClass = base->charClass;
  f->resolution = base->resolution;
  f->tolerance = base->tolerance;
  return f;
}

// Walks the addresses of the links rather than the records, so the head of the bucket needs no
// special case. The font is only taken out of the chain, not freed.
void unlinkInstance(FLfont *f) {
  FLcontext *ctx = __fl_currentContext;
  for (FLfont **p = &ctx->fonts[__fl_hashstring(f->name)]; *p; p = &(*p)->next)
    if (*p == f) {
      *p = f->next;
      return;
    }
}

// Unlinks and frees the handle along with its own copy of the name; the font it leads to is
// untouched. An unknown number is ignored.
void freeHandle(int number) {
  FLcontext *ctx = __fl_currentContext;
  fhandle *prev = nullptr;
  fhandle *h = findHandle(number, &prev);
  if (!h) return;
  if (prev)
    prev->next = h->next;
  else
    ctx->handles[number % FL_BUCKETS] = h->next;
  free(h->name);
  free(h);
}

// Finds a base font for the name, builds an instance and either registers it under number or
// shares an identical existing one. On success ctx->creating holds the number to hand out, which
// may differ from the number passed in. On failure the handles, font list and number counter are
// as they were before the call.
int makeFont(int number, const char *name, float a, float b, float c, float d, int count, char **names) {
  FLcontext *ctx = __fl_currentContext;
  if (name[0] == '-') {
    int pixel, point, yres;
    if (!__fl_FontNameParse(name, &pixel, &point, &yres)) {
      fprintf(stderr, "Invalid 14-part X font name.\n");
      return 0;
    }
    // A size inside the X name overrides the diagonal of the caller's matrix, and a pixel size
    // wins over a point size. If the name gives neither, the matrix is used as passed.
    if (pixel > 0) {
      a = d = pixel * ctx->pixelScale;
    } else if (point > 0) {
      if (yres > 0) {
        if (ctx->pixelScale <= 0) return 0;
        // The point field is in tenths of a point. A value of 120 at 100 dots per inch with a
        // pixel scale of 1 gives 12 * 100 / 72.27, about 16.6.
        a = d = static_cast<float>(point / 10.0 * yres / 72.27 * ctx->pixelScale);
      } else {
        a = d = static_cast<float>(point / 10.0);
      }
    }
  }
  // The squares are taken in double so that large entries don't overflow before the sum is
  // checked.
  float norm = static_cast<float>(static_cast<double>(a) * a + static_cast<double>(b) * b);
  // Written as negated comparisons so that NaN is refused as well as zero; norm and pixelScale are
  // both divisors below.
  if (!(norm > 0) || !isfinite(norm) || !(ctx->pixelScale > 0)) {
    fprintf(stderr, "Invalid font size.\n");
    return 0;
  }
  // The determinant over the length of the first row is the glyph height measured across the
  // baseline, so rotation doesn't change it. The matrix 0, 12, -12, 0 gives 144 / 12 = 12 at a
  // pixel scale of 1.
  float h =
      static_cast<float>(fabs(static_cast<double>(a) * d - static_cast<double>(b) * c) / sqrt(norm) / ctx->pixelScale);
  // Sizes come from worlds: a size that is not finite or beyond any font is refused.
  if (!isfinite(h) || h > 32767.0f) {
    fprintf(stderr, "Invalid font size.\n");
    return 0;
  }
  // Rounds to the nearest whole pixel: 12.4 gives 12 and 12.5 gives 13. A height below 0.5 would
  // round to 0 and is replaced by 1.5, which gives 2.
  int pixelSize = static_cast<int>(floor((h < 0.5f ? 1.5f : h) + 0.5));
  // A source mask of 2 forces scalable fonts and any other nonzero mask turns the preference off;
  // with 0 the size decides.
  int preferScalable = ctx->sourceMask != 0 ? ctx->sourceMask == 2 : pixelSize > ctx->maxBitmapSize;
  int fileSize = 0;
  FLfont *base = __fl_getclosest(name, pixelSize, preferScalable, &fileSize, count, names, number);
  if (!base) return 0;
  float ratio = fileSize > 0 ? static_cast<float>(pixelSize) / fileSize : 1.0f;
  // Makes the ratio at least 1 so one comparison covers both directions: 12 pixels wanted and 15
  // found is 0.8, which becomes 1.25.
  if (ratio < 1) ratio = 1 / ratio;
  // makeInstance will draw these sizes enlarged, so the base is looked up again at four times the
  // size: a 12 pixel request now asks for 48. A bitmap font close enough to the wanted size is
  // kept as found.
  if (pixelSize < ctx->zoomThreshold && (base->kind != 1 || (ctx->bitmapZoom != 0 && ratio > ctx->scaleTolerance))) {
    int big = pixelSize * 4;
    int pref = big > ctx->maxBitmapSize && (ctx->sourceMask == 0 || ctx->sourceMask == 2);
    base = __fl_getclosest(name, big, pref, &fileSize, count, names, number);
    if (!base) return 0;
  }
  FLfont *f = makeInstance(base, a, b, c, d);
  if (!f) return 0;
  FLfont *same = nullptr;
  // The new instance is not in the list yet, so it can't match itself.
  for (FLfont *g = ctx->fonts[__fl_hashstring(f->name)]; g; g = g->next)
    if (isIdentical(f, g)) {
      same = g;
      break;
    }
  bool madeHandle = false;
  if (same) {
    same->references++;
    // A shared font must be reachable by its number, so a missing handle is made again; madeHandle
    // remembers this for the undo below.
    if (!findHandle(same->number, nullptr)) {
      fhandle *hd = static_cast<fhandle *>(calloc(1, sizeof(fhandle)));
      if (!hd || !(hd->name = __fl_strdup(same->name))) {
        free(hd);
        same->references--;
        base->references--;
        __fl_freefont(f);
        return 0;
      }
      hd->number = same->number;
      hd->next = ctx->handles[same->number % FL_BUCKETS];
      ctx->handles[same->number % FL_BUCKETS] = hd;
      madeHandle = true;
    }
    // __fl_freefont doesn't touch the base's count, so the discarded instance's reference is
    // returned by hand.
    base->references--;
    __fl_freefont(f);
    // Equal requests therefore get the same number, and the number reserved for this call stays
    // free for the next one.
    ctx->creating = same->number;
    f = same;
  } else {
    fhandle *hd = static_cast<fhandle *>(calloc(1, sizeof(fhandle)));
    if (!hd || !(hd->name = __fl_strdup(f->name))) {
      free(hd);
      base->references--;
      __fl_freefont(f);
      return 0;
    }
    hd->number = number;
    hd->next = ctx->handles[number % FL_BUCKETS];
    ctx->handles[number % FL_BUCKETS] = hd;
    // The counter moves only when a new font takes the number.
    ctx->nextFont++;
    f->number = number;
    int bkt = __fl_hashstring(f->name);
    f->next = ctx->fonts[bkt];
    ctx->fonts[bkt] = f;
    if (base->handle) __fl_transFont(base, f);
  }
  // Each successful creation adds one entry, and flDestroyFont uses one up, so a font created
  // twice can be destroyed twice.
  if (!__fl_pushHandout(FL_HANDOUT_FONT, 0, nullptr, ctx->creating)) {
    fprintf(stderr, "Unable to allocate memory for a font.\n");
    // Undoes exactly what this call did: a shared font loses one reference, and its handle only if
    // it was made here, while a new font is removed completely and its number given back.
    if (same) {
      same->references--;
      if (madeHandle) freeHandle(same->number);
    } else {
      unlinkInstance(f);
      freeHandle(f->number);
      ctx->nextFont--;
      f->base->references--;
      __fl_freefont(f);
    }
    return 0;
  }
  return 1;
}

}  // namespace

// Makes a record with one reference, number -1 and identity matrices; calloc leaves the remaining
// fields zero or null. The caller still has to name it and link it.
FLfont *__fl_newfont(int kind, int drawDirection, int allExist, int defaultCh, int nprops, int ascent, int descent,
                     int firstCol, int lastCol, int firstRow, int lastRow, int firstCode, int lastCode, float size) {
  FLfont *f = static_cast<FLfont *>(calloc(1, sizeof(FLfont)));
  if (!f) {
    fprintf(stderr, "Unable to allocate memory for a font.\n");
    return nullptr;
  }
  f->number = -1;
  f->references = 1;
  f->kind = kind;
  f->drawDirection = drawDirection;
  f->allExist = allExist;
  f->defaultCh = defaultCh;
  f->nprops = nprops;
  f->ascent = ascent;
  f->descent = descent;
  f->firstCol = firstCol;
  f->lastCol = lastCol;
  f->firstRow = firstRow;
  f->lastRow = lastRow;
  f->firstCode = static_cast<uint16_t>(firstCode);
  f->lastCode = static_cast<uint16_t>(lastCode);
  // One entry for each cell of the column and row grid: columns 0 to 255 in the single row 0 give
  // 256.
  f->glyphCount = (lastCol - firstCol + 1) * (lastRow - firstRow + 1);
  f->transformNeeded = 1;
  f->zoom = 1;
  f->tolerance = __fl_tfactor;
  f->size = fabsf(size);
  f->transform[0] = f->transform[3] = 1;
  f->inverse[0] = f->inverse[3] = 1;
  // Only kind 1 records carry a glyph table. The limit of 65536 equals 256 rows of 256 columns,
  // and a reversed range gives a count of zero or less and is refused too.
  if (kind == 1) {
    if (f->glyphCount <= 0 || f->glyphCount > 65536 ||
        !(f->glyphs = static_cast<FLglyph **>(calloc(f->glyphCount, sizeof(FLglyph *))))) {
      fprintf(stderr, "Unable to allocate memory for a font.\n");
      free(f);
      return nullptr;
    }
  }
  return f;
}

// Frees what the record owns but neither unlinks it nor lowers its base's count; callers do both
// first where needed. Null is accepted.
void __fl_freefont(FLfont *f) {
  if (!f) return;
  free(f->name);
  if (f->glyphs) {
    // FL_GLYPH_MARK is a placeholder rather than an allocated glyph and must not be freed.
    for (int i = 0; i < f->glyphCount; i++)
      if (f->glyphs[i] && f->glyphs[i] != FL_GLYPH_MARK) __fl_freeglyph(f->glyphs[i]);
    free(f->glyphs);
  }
  free(f->props);
  if (f->kind == 2 && f->outline) __fl_freeobjfnt(f->outline);
  if (f->handle) __fl_closeFont(f->handle);  // an instance handle only frees itself
  free(f);
}

// Gives a new font record a copy of the name; on failure prints the
// message, frees the record and gives 0.
int __fl_nameFont(FLfont *f, const char *name, const char *failure) {
  f->name = __fl_strdup(name);
  if (f->name) return 1;
  fputs(failure, stderr);
  __fl_freefont(f);
  return 0;
}

// Looks at the content, not the file's extension: the first line must begin with "%!". A file that
// can't be opened or is empty gives 0.
int __fl_istype1(const char *path) {
  FILE *fp = fopen(path, "r");
  if (!fp) return 0;
  char line[512];
  int yes = fgets(line, sizeof line, fp) && line[0] == '%' && line[1] == '!';
  fclose(fp);
  return yes;
}

static FLfont *readType1Font(const char *name, const char *path, int count, char **names) {
  objfnt *of = __fl_readtype1(path, __fl_tfactor, count, names);
  if (!of) return nullptr;
  __fl_calccharbboxes(of);
  if (of->kind != 2) {
    __fl_freeobjfnt(of);
    return nullptr;
  }
  // The units per em are passed as the font's size, which is what lets makeInstance scale from em
  // units to pixels.
  FLfont *f = __fl_newfont(2, of->info[0], of->info[1], of->info[2], of->info[3], of->info[4], of->info[5], of->first,
                           of->last, of->zero1, of->zero2, of->firstCode, of->lastCode, of->upem);
  if (!f) {
    __fl_freeobjfnt(of);
    return nullptr;
  }
  // From here on __fl_freefont releases the outline with the record, so the failure path below
  // must not free it separately.
  f->outline = of;
  f->glyphCount = of->count;
  if (!__fl_nameFont(f, name, "Unable to allocate memory for a font.\n")) return nullptr;
  const char *slash = strrchr(path, '/');
  const char *file = slash ? slash + 1 : path;
  // The class depends on the start of the file name with its directory removed; the match is case
  // sensitive.
  f->charClass = strncmp(file, "Symbol", 6) == 0 || strncmp(file, "ZapfDingbats", 12) == 0 ? 8 : 4;
  f->resolution = 72;
  return f;
}

// A mask of 0 accepts both sorts of file, 1 only bitmap fonts and 2 only outlines; a file of the
// unwanted sort gives null.
FLfont *__fl_readfont(const char *name, const char *path, int pixelSize, int count, char **names, int mask) {
  if (__fl_istype1(path)) return mask == 0 || mask == 2 ? readType1Font(name, path, count, names) : nullptr;
  return mask == 0 || mask == 1 ? __fl_readBitmapFont(name, path, pixelSize, count, names, mask) : nullptr;
}

// Takes two steps because fonts are hashed by name: the number leads to the handle, and the
// handle's name leads to the font.
FLfont *__fl_findhandle(int number) {
  fhandle *h = findHandle(number, nullptr);
  if (!h) return nullptr;
  return findFont(h->name, number, nullptr);
}

extern "C" int32_t flCreateFont(const char *name, const FLfontMatrix mat, int32_t count, char **names) {
  if (!__fl_checkContext()) return 0;
  FLcontext *ctx = __fl_currentContext;
  if (!name) return 0;
  if (strlen(name) >= kNameMax) {
    fprintf(stderr, "Font name is too long.  It has more than %d characters.\n", kNameMax);
    return 0;
  }
  // Reserves the next number without using it up. makeFont may replace it with a shared font's
  // number, so the result is read back from here and not from nextFont.
  ctx->creating = ctx->nextFont;
  char *copy = __fl_strdup(name);
  if (!copy) return 0;
  float a = mat[0][0], b = mat[0][1], c = mat[1][0], d = mat[1][1];
  int ok = makeFont(ctx->creating, copy, a, b, c, d, count, names);
  // Only plain names are retried under an alternative; a name beginning with '-' fails at once.
  if (!ok && copy[0] != '-') {
    const char *alt = __fl_alternativeName(copy);
    if (alt) ok = makeFont(ctx->creating, alt, a, b, c, d, count, names);
  }
  free(copy);
  // A failed retry under the alternative name simply fails: nothing of it
  // was recorded, so there is no number to release.
  return ok ? ctx->creating : 0;
}

// Builds a rotation matrix times scale, with the angle in degrees. A scale of 12 at 90 degrees
// gives rows of about (0, 12) and (-12, 0).
extern "C" int32_t flScaleRotateFont(const char *name, float scale, float angle) {
  double th = angle * 3.141592653589793 / 180;
  FLfontMatrix m = {{static_cast<float>(scale * cos(th)), static_cast<float>(scale * sin(th))},
                    {static_cast<float>(-scale * sin(th)), static_cast<float>(scale * cos(th))}};
  return flCreateFont(name, m, 0, nullptr);
}

// Drops one reference and frees the font and its handle when none is left. While references
// remain, the handle stays, so the number keeps working. A handle with no font behind it is simply
// removed.
void __fl_deleteFont(int number) {
  FLcontext *ctx = __fl_currentContext;
  fhandle *h = findHandle(number, nullptr);
  if (h) {
    FLfont *prev = nullptr;
    FLfont *f = findFont(h->name, number, &prev);
    if (f) {
      if (f->base) f->base->references--;
      if (--f->references <= 0) {
        if (prev)
          prev->next = f->next;
        else
          ctx->fonts[__fl_hashstring(f->name)] = f->next;
        if (ctx->curFont == f) ctx->curFont = nullptr;
        __fl_freefont(f);
        freeHandle(number);
      }
    } else {
      freeHandle(number);
    }
  }
  // The number stops being current even when other references keep the font alive.
  if (ctx->curFontNumber == number) {
    ctx->curFontNumber = -1;
    ctx->curFont = nullptr;
  }
}

extern "C" void flDestroyFont(int32_t font) {
  if (!__fl_checkContext()) {
    fprintf(stderr, "The specified font does not exist in the current context.\n");
    return;
  }
  // The handout entry is the proof that the number was given out and not yet destroyed as often as
  // it was created.
  FLhandout *h = __fl_takeHandout(FL_HANDOUT_FONT, nullptr, font);
  if (!h) {
    fprintf(stderr, "The specified font does not exist in the current context.\n");
    return;
  }
  free(h);
  __fl_deleteFont(font);
}

void __fl_clearfonttab(FLcontext *ctx) {
  FLcontext *saved = __fl_currentContext;
  // The helpers called below work on the current context, so ctx is made current for the duration
  // and the saved one put back at the end.
  __fl_currentContext = ctx;
  for (int b = 0; b < FL_BUCKETS; b++) {
    // Each pass removes the bucket's head handle, either inside __fl_deleteFont or by the test
    // that follows, so the loop ends. A font that still has references loses its handle here and
    // is freed by the sweep over ctx->fonts.
    while (fhandle *h = ctx->handles[b]) {
      int number = h->number;
      FLhandout *ho = __fl_takeHandout(FL_HANDOUT_FONT, nullptr, number);
      if (ho) {
        free(ho);
        __fl_deleteFont(number);
      } else {
        __fl_deleteFont(number);
      }
      if (ctx->handles[b] == h && h->number == number) {
        // A handle whose font is gone already: drop it.
        ctx->handles[b] = h->next;
        free(h->name);
        free(h);
      }
    }
  }
  // Numbers can start again at 1 because no font survives this function.
  ctx->nextFont = 1;
  ctx->curFont = nullptr;
  ctx->curFontNumber = -1;
  for (int b = 0; b < FL_BUCKETS; b++) {
    while (FLfont *f = ctx->fonts[b]) {
      ctx->fonts[b] = f->next;
      __fl_freefont(f);
    }
  }
  // Remaining font numbers in the handed-out list have no font any more.
  for (FLhandout **p = &ctx->handouts; *p;) {
    if ((*p)->kind == FL_HANDOUT_FONT) {
      FLhandout *h = *p;
      *p = h->next;
      free(h);
    } else {
      p = &(*p)->next;
    }
  }
  __fl_currentContext = saved;
}

// An unknown number leaves the former current font in place.
extern "C" int flMakeCurrentFont(int32_t font) {
  if (!__fl_checkContext()) return 0;
  FLcontext *ctx = __fl_currentContext;
  FLfont *f = __fl_findhandle(font);
  if (!f) {
    fprintf(stderr, "Font number %d not defined\n", static_cast<int>(font));
    return 0;
  }
  ctx->curFont = f;
  ctx->curFontNumber = font;
  return 1;
}

extern "C" int32_t flGetCurrentFont(void) {
  if (!__fl_checkContext()) return -1;
  return __fl_currentContext->curFont ? __fl_currentContext->curFontNumber : -1;
}

// A number of 1 or more becomes current; a smaller one means the font already current, and fails
// if there is none. The replaced font is remembered in a single variable, so calls don't nest: a
// second selection overwrites what __fl_restoreFont would bring back.
int __fl_selectFont(int number) {
  FLcontext *ctx = __fl_currentContext;
  if (number >= 1) {
    previousNumber = ctx->curFont ? ctx->curFontNumber : -1;
    if (flMakeCurrentFont(number)) return 1;
    if (previousNumber != -1) flMakeCurrentFont(previousNumber);
    return 0;
  }
  previousNumber = -1;
  if (ctx->curFont) return 1;
  fprintf(stderr, "There is no current font.\n");
  return 0;
}

// Makes the font current before the last __fl_selectFont current again;
// nothing when that call used the current font.
void __fl_restoreFont(void) {
  if (previousNumber != -1) flMakeCurrentFont(previousNumber);
}

// Describes instances of bitmap fonts only; an outline font gives null. The lookup goes through
// __fl_selectFont, so a font number of 1 or more becomes the current font.
extern "C" FLfontInfo *flGetFontInfo(int32_t font) {
  if (!__fl_checkContext()) return nullptr;
  if (!__fl_selectFont(font)) return nullptr;
  FLcontext *ctx = __fl_currentContext;
  FLfont *f = ctx->curFont;
  FLfontInfo *info = static_cast<FLfontInfo *>(calloc(1, sizeof(FLfontInfo)));
  if (!info) {
    fprintf(stderr, "Unable to allocate memory for a font.\n");
    return nullptr;
  }
  if (f->baseKind != 1 || !f->base) {
    free(info);
    return nullptr;
  }
  FLfont *base = f->base;
  info->fontNumber = font;
  info->drawDirection = f->drawDirection;
  info->firstCol = f->firstCol;
  info->lastCol = f->lastCol;
  info->firstRow = f->firstRow;
  info->lastRow = f->lastRow;
  info->allExist = f->allExist;
  info->defaultCh = f->defaultCh;
  info->nprops = f->nprops;
  // Properties and bounds are stored with the base, not the instance. The properties are copied so
  // the caller's record doesn't point into the base font.
  if (f->nprops > 0 && base->props) {
    info->props = static_cast<FLfontProp *>(malloc(sizeof(FLfontProp) * f->nprops));
    if (!info->props) {
      fprintf(stderr, "Unable to allocate memory for a font.\n");
      free(info);
      return nullptr;
    }
    memcpy(info->props, base->props, sizeof(FLfontProp) * f->nprops);
  }
  // These bounds are the base's own and are not passed through the instance's transform.
  memcpy(info->minbounds, &base->minbounds, sizeof info->minbounds);
  memcpy(info->maxbounds, &base->maxbounds, sizeof info->maxbounds);
  info->perchar = nullptr;
  info->ascent = f->ascent;
  info->descent = f->descent;
  return info;
}
