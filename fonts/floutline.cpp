// Outline font records and the outline queries.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "flint.h"

// Stores outline characters as streams of 16-bit words, one chardesc per code in a contiguous
// range, and answers questions about them. __fl_walkPolyChar turns a stream and a transform into
// begin, vertex and end steps; __fl_polychartooutline collects those into contours, which
// flGetOutline registers as a handout and flFreeOutline later claims and frees. Bounding boxes are
// cached in font units in the chardesc, where 30000 marks a character without vertices. The box
// pass works through file-level variables, so two passes can't run at once.
objfnt *__fl_newobjfnt(int kind, int first, int last, int upem, int fixedPitch, float tolerance) {
  if (last < first) return nullptr;
  objfnt *f = static_cast<objfnt *>(calloc(1, sizeof(objfnt)));
  if (!f) return nullptr;
  // Zeroed records have null data, which is how a character that hasn't been added is recognised.
  f->chars = static_cast<chardesc *>(calloc(last - first + 1, sizeof(chardesc)));
  if (!f->chars) {
    free(f);
    return nullptr;
  }
  f->kind = static_cast<short>(kind);
  f->info[2] = 32;
  f->first = first;
  f->last = last;
  f->firstCode = static_cast<uint16_t>(first);
  f->lastCode = static_cast<uint16_t>(last);
  f->count = last - first + 1;
  f->upem = static_cast<short>(upem);
  f->fixedPitch = fixedPitch;
  f->tolerance = tolerance;
  return f;
}

void __fl_freeobjfnt(objfnt *f) {
  if (!f) return;
  for (int i = 0; i < f->count; i++) free(f->chars[i].data);
  free(f->chars);
  free(f);
}

chardesc *__fl_getchardesc(objfnt *f, int code) {
  // Both ends of the range are valid. With first 32, code 65 lands in slot 33.
  if (!f || code < f->first || code > f->last) return nullptr;
  return &f->chars[code - f->first];
}

void __fl_addchardata(objfnt *f, int code, const short *words, int count) {
  chardesc *cd = __fl_getchardesc(f, code);
  if (!cd) return;
  // The old data goes before the copy is made, so words must not point into it. If the allocation
  // then fails, the character counts as missing.
  free(cd->data);
  cd->data = nullptr;
  cd->datalen = 0;
  // At least one word is allocated, so an empty character still has non-null data and
  // __fl_charexists reports it.
  short *copy = static_cast<short *>(malloc(sizeof(short) * (count > 0 ? count : 1)));
  if (!copy) return;
  if (count > 0) memcpy(copy, words, sizeof(short) * count);
  cd->data = copy;
  // The length is kept in bytes while count is in 16-bit words; readers divide by 2 again.
  cd->datalen = count * 2;
}

void __fl_addcharmetrics(objfnt *f, int code, int xadv, int yadv) {
  chardesc *cd = __fl_getchardesc(f, code);
  if (!cd) return;
  cd->xadvance = static_cast<short>(xadv);
  cd->yadvance = static_cast<short>(yadv);
}

void __fl_fakechar(objfnt *f, int code, int width) {
  // A lone 4 ends the stream at once, so the character exists and has an advance but yields no
  // vertices.
  short end = 4;
  __fl_addchardata(f, code, &end, 1);
  __fl_addcharmetrics(f, code, width, 0);
}

int __fl_charexists(objfnt *f, int code) {
  chardesc *cd = __fl_getchardesc(f, code);
  return cd && cd->data ? 1 : 0;
}

// t holds a 2x2 matrix in t[0..3] and a translation in t[4] and t[5]. With {2, 0, 0, 2, 10, 5} the
// point (3, 4) becomes (16, 13).
void __fl_transpoint(const double *t, double x, double y, double *ox, double *oy) {
  *ox = t[0] * x + t[1] * y + t[4];
  *oy = t[2] * x + t[3] * y + t[5];
}

int __fl_invertmat2(const double *t, double *inv) {
  double det = t[0] * t[3] - t[1] * t[2];
  // A nearly singular matrix returns 0 and leaves inv untouched, so callers must test the result
  // before using it.
  if (fabs(det) < 1e-10) return 0;
  double a = t[3] / det, b = -t[1] / det, c = -t[2] / det, d = t[0] / det;
  inv[0] = a;
  inv[1] = b;
  inv[2] = c;
  inv[3] = d;
  // The translation is undone after the matrix: {2, 0, 0, 4, 10, 8} inverts to {0.5, 0, 0, 0.25,
  // -5, -2}. inv must not be the same array as t, because t[4] is read again after inv[4] is
  // written.
  inv[4] = -(a * t[4] + b * t[5]);
  inv[5] = -(c * t[4] + d * t[5]);
  return 1;
}

// Walks polygon-loop data of at most `words` words; never reads past them.
void __fl_walkPolyChar(const short *data, int words, const double *t,
                       void (*callback)(int step, double x, double y, void *user), void *user) {
  // A stream is an opcode, a vertex count and that many x, y pairs, repeated. The words 1, 3, 0,
  // 0, 10, 0, 0, 10, 3 produce a begin, three vertices and an end.
  if (!data) return;
  int i = 0;
  while (i < words) {
    int op = data[i++];
    if (op == 3) {
      callback(FL_WALK_END, 0, 0, user);
      return;
    }
    // Stops without an end step, so a contour still open at this point isn't reported as finished.
    if (op == 4) return;
    if (op == 1) {
      callback(FL_WALK_BEGIN, 0, 0, user);
    } else if (op == 2) {
      callback(FL_WALK_END, 0, 0, user);
      // Opcode 2 closes one loop and opens the next. An opcode other than 1 to 4 makes no step of
      // its own, and its vertices continue the current contour.
      callback(FL_WALK_BEGIN, 0, 0, user);
    }
    if (i >= words) return;
    int n = data[i++];
    for (int v = 0; v < n; v++) {
      // A vertex needs two words, so data cut off halfway through a pair ends the walk here.
      if (i + 1 >= words) return;
      double x, y;
      __fl_transpoint(t, data[i], data[i + 1], &x, &y);
      i += 2;
      callback(FL_WALK_VERTEX, x, y, user);
    }
  }
}

namespace {
// The vertex callback takes no user pointer, so the running box has to live outside it.
int boxMinX, boxMinY, boxMaxX, boxMaxY;
void growBox(short *v) {
  // Four separate tests, not else branches, because the first vertex has to set both the minimum
  // and the maximum.
  if (v[0] < boxMinX) boxMinX = v[0];
  if (v[0] > boxMaxX) boxMaxX = v[0];
  if (v[1] < boxMinY) boxMinY = v[1];
  if (v[1] > boxMaxY) boxMaxY = v[1];
}
}  // namespace

void __fl_calccharbboxes(objfnt *f) {
  for (int code = f->first; code <= f->last; code++) {
    chardesc *cd = &f->chars[code - f->first];
    boxMinX = boxMinY = 30000;
    boxMaxX = boxMaxY = -30000;
    __fl_applytocharverts(f, code, growBox);
    // No vertex was seen, so all four values take the marker that the __fl_fastget functions test
    // for.
    if (boxMinX == 30000) boxMinX = boxMinY = boxMaxX = boxMaxY = 30000;
    cd->xmin = static_cast<short>(boxMinX);
    cd->ymin = static_cast<short>(boxMinY);
    cd->xmax = static_cast<short>(boxMaxX);
    cd->ymax = static_cast<short>(boxMaxY);
  }
}

void __fl_freeoutline(FLoutline *o) {
  if (!o) return;
  // Also used on half-built outlines: vertices is zeroed at allocation, so contours not yet filled
  // are null and free ignores them.
  for (int i = 0; i < o->outlinecount; i++) free(o->vertices[i]);
  free(o->vertices);
  free(o->vertexcount);
  free(o);
}

namespace {

struct Scratch {
  std::vector<std::vector<float>> contours;
  // Index of the contour being filled. It moves on at an end step, so a contour that was never
  // ended is left out of the result.
  int count = 0;
};

void collect(int step, double x, double y, void *user) {
  Scratch *s = static_cast<Scratch *>(user);
  if (step == FL_WALK_BEGIN) {
    if (static_cast<int>(s->contours.size()) <= s->count) s->contours.resize(s->count + 1);
    s->contours[s->count].clear();
  } else if (step == FL_WALK_VERTEX) {
    if (static_cast<int>(s->contours.size()) <= s->count) s->contours.resize(s->count + 1);
    s->contours[s->count].push_back(static_cast<float>(x));
    s->contours[s->count].push_back(static_cast<float>(y));
  } else {
    // The limit matches outlinecount, which is a short.
    if (s->count < 32767) s->count++;
  }
}

}  // namespace

FLoutline *__fl_polychartooutline(const chardesc *cd, const double *t) {
  if (!cd || !cd->data) return nullptr;
  Scratch s;
  __fl_walkPolyChar(cd->data, cd->datalen / 2, t, collect, &s);
  FLoutline *o = static_cast<FLoutline *>(calloc(1, sizeof(FLoutline)));
  if (!o) return nullptr;
  // A character without contours gives a valid outline with outlinecount 0; null is kept for
  // missing data or failed allocation.
  if (s.count == 0) return o;
  o->vertexcount = static_cast<short *>(calloc(s.count, sizeof(short)));
  o->vertices = static_cast<float **>(calloc(s.count, sizeof(float *)));
  if (!o->vertexcount || !o->vertices) {
    __fl_freeoutline(o);
    return nullptr;
  }
  // Set after both arrays exist, because __fl_freeoutline uses this count to index vertices.
  o->outlinecount = static_cast<short>(s.count);
  for (int i = 0; i < s.count; i++) {
    const std::vector<float> &c = s.contours[i];
    size_t n = c.size() / 2;
    // vertexcount is a short as well, so vertices past 32767 in a contour are dropped.
    if (n > 32767) n = 32767;
    o->vertexcount[i] = static_cast<short>(n);
    o->vertices[i] = static_cast<float *>(malloc(sizeof(float) * (n > 0 ? 2 * n : 1)));
    if (!o->vertices[i]) {
      __fl_freeoutline(o);
      return nullptr;
    }
    if (n) memcpy(o->vertices[i], c.data(), sizeof(float) * 2 * n);
  }
  return o;
}

extern "C" FLoutline *flGetOutline(int32_t font, uint32_t code) {
  if (!__fl_checkContext()) return nullptr;
  if (!__fl_selectFont(font)) return nullptr;
  FLfont *f = __fl_currentContext->curFont;
  FLoutline *o = nullptr;
  if (f->baseKind == 2 && f->base && f->base->outline) {
    // Larger codes are clamped to 0xffff so that the cast to int can't turn them negative.
    chardesc *cd = __fl_getchardesc(f->base->outline, static_cast<int>(code > 0xffff ? 0xffff : code));
    if (cd && cd->data) {
      o = __fl_polychartooutline(cd, f->transform);
      if (o) {
        double ax, ay;
        __fl_transpoint(f->transform, cd->xadvance, cd->yadvance, &ax, &ay);
        o->xadvance = static_cast<float>(ax);
        o->yadvance = static_cast<float>(ay);
        // An outline that can't be recorded couldn't be claimed by flFreeOutline later, so it is
        // freed and null is returned.
        if (!__fl_pushHandout(FL_HANDOUT_OUTLINE, 0, o, 0)) {
          fprintf(stderr, "Unable to allocate memory for a font.\n");
          __fl_freeoutline(o);
          o = nullptr;
        }
      }
    }
  }
  // Once __fl_selectFont has succeeded, each way out has to pass through __fl_restoreFont.
  __fl_restoreFont();
  return o;
}

extern "C" void flFreeOutline(FLoutline *outline) {
  FLhandout *h = __fl_claimHandout(FL_HANDOUT_OUTLINE, outline,
                                   "The specified character outline does not exist in the current context.\n");
  // The outline is freed only when a handout record is found for it. That record then belongs to
  // this function and is freed too.
  if (!h) return;
  __fl_freeoutline(outline);
  free(h);
}

extern "C" int flGetOutlineBBox(int32_t font, uint32_t code, float *x0, float *y0, float *x1, float *y1) {
  if (!__fl_checkContext()) return 0;
  if (!__fl_selectFont(font)) return 0;
  FLfont *f = __fl_currentContext->curFont;
  if (f->baseKind != 2 || !f->base || !f->base->outline) {
    fprintf(stderr, "You can get bounding box only from outline fonts.\n");
    __fl_restoreFont();
    return 0;
  }
  chardesc *cd = __fl_getchardesc(f->base->outline, static_cast<int>(code > 0xffff ? 0xffff : code));
  if (!cd) {
    __fl_restoreFont();
    return 0;
  }
  // Equal edges mean the box is still zero from allocation, holds the 30000 marker, or has no
  // width. Each of these cases computes it from the contours.
  if (cd->xmin == cd->xmax) {
    FLoutline *o = __fl_polychartooutline(cd, f->transform);
    if (!o) {
      __fl_restoreFont();
      return 0;
    }
    double inv[6];
    // The contours are already transformed, so they are mapped back to font units before the box
    // is cached. That lets fonts sharing this base but using other transforms reuse it.
    if (o->outlinecount > 0 && o->vertexcount[0] > 0 && __fl_invertmat2(f->transform, inv)) {
      double bx0, by0;
      __fl_transpoint(inv, o->vertices[0][0], o->vertices[0][1], &bx0, &by0);
      double xmin = bx0, xmax = bx0, ymin = by0, ymax = by0;
      for (int i = 0; i < o->outlinecount; i++)
        for (int v = 0; v < o->vertexcount[i]; v++) {
          double x, y;
          __fl_transpoint(inv, o->vertices[i][2 * v], o->vertices[i][2 * v + 1], &x, &y);
          if (x < xmin)
            xmin = floor(x);
          else if (x > xmax)
            xmax = ceil(x);
          if (y < ymin)
            ymin = floor(y);
          else if (y > ymax)
            ymax = ceil(y);
        }
      cd->xmin = static_cast<short>(xmin);
      cd->ymin = static_cast<short>(ymin);
      cd->xmax = static_cast<short>(xmax);
      cd->ymax = static_cast<short>(ymax);
    }
    __fl_freeoutline(o);
  }
  double ax, ay, bx, by;
  __fl_transpoint(f->transform, cd->xmin, cd->ymin, &ax, &ay);
  __fl_transpoint(f->transform, cd->xmax, cd->ymax, &bx, &by);
  *x0 = static_cast<float>(ax);
  *y0 = static_cast<float>(ay);
  *x1 = static_cast<float>(bx);
  *y1 = static_cast<float>(by);
  __fl_restoreFont();
  return 1;
}

// ---------------------------------------------------------------------------
// Small operations on outline font records
// ---------------------------------------------------------------------------

int __fl_chartoindex(objfnt *f, int code) {
  if (!f || code < f->first || code > f->last) return -1;
  return code - f->first;
}

int __fl_getcadvance(objfnt *f, int code, int *xadv, int *yadv) {
  // A missing character gives zero advances and a result of 0, so the outputs are set either way.
  chardesc *cd = __fl_getchardesc(f, code);
  *xadv = cd ? cd->xadvance : 0;
  *yadv = cd ? cd->yadvance : 0;
  return cd ? 1 : 0;
}

int __fl_getcharadvance(objfnt *f, int code, int *xadv, int *yadv) { return __fl_getcadvance(f, code, xadv, yadv); }

void __fl_applytocharverts(objfnt *f, int code, void (*callback)(short *vertex)) {
  chardesc *cd = __fl_getchardesc(f, code);
  if (!cd || !cd->data) return;
  short *d = cd->data;
  int words = cd->datalen / 2, i = 0;
  // Kind 3 streams have no vertex counts; the opcode fixes the number of points: one for 1 and 2,
  // three for 3, none for 4. Any other opcode ends the walk.
  if (f->kind == 3) {
    while (i < words) {
      int op = d[i++];
      int points = op == 1 || op == 2 ? 1 : op == 3 ? 3 : 0;
      if (op != 1 && op != 2 && op != 3 && op != 4) return;
      for (int p = 0; p < points; p++, i += 2) {
        if (i + 1 >= words) return;
        callback(&d[i]);
      }
    }
    return;
  }
  while (i < words) {
    int op = d[i++];
    if (op == 3 || op == 4 || (f->kind == 1 && op == 5)) return;
    if (i >= words) return;
    int n = d[i++];
    for (int v = 0; v < n; v++, i += 2) {
      if (i + 1 >= words) return;
      // The callback gets a pointer into the stored data, so a change it makes to the vertex stays
      // in the font.
      callback(&d[i]);
    }
  }
}

void __fl_applytoobjfntverts(objfnt *f, void (*callback)(short *vertex)) {
  for (int code = f->first; code <= f->last; code++) __fl_applytocharverts(f, code, callback);
}

int __fl_fastgetcharbbox(objfnt *f, int code, int *xmin, int *ymin, int *xmax, int *ymax) {
  chardesc *cd = __fl_getchardesc(f, code);
  // Reads the cached box and computes nothing. The outputs are left untouched when it returns 0.
  if (!cd || cd->xmin == 30000) return 0;
  *xmin = cd->xmin;
  *ymin = cd->ymin;
  *xmax = cd->xmax;
  *ymax = cd->ymax;
  return 1;
}

void __fl_fastgetfontbbox(objfnt *f, int *xmin, int *ymin, int *xmax, int *ymax) {
  *xmin = *ymin = *xmax = *ymax = 30000;
  bool any = false;
  for (int i = 0; i < f->count; i++) {
    const chardesc &cd = f->chars[i];
    if (cd.xmin == 30000) continue;
    // The first real box replaces the 30000 markers; kept as starting values, they would beat the
    // true maxima. A font without boxes returns the markers.
    if (!any) {
      *xmin = cd.xmin;
      *ymin = cd.ymin;
      *xmax = cd.xmax;
      *ymax = cd.ymax;
      any = true;
      continue;
    }
    if (cd.xmin < *xmin) *xmin = cd.xmin;
    if (cd.ymin < *ymin) *ymin = cd.ymin;
    if (cd.xmax > *xmax) *xmax = cd.xmax;
    if (cd.ymax > *ymax) *ymax = cd.ymax;
  }
}

namespace {
objfnt *currentOutlineFont = nullptr;  // nothing in the library sets one
float pointSize = 1.0f;
float penX = 0, penY = 0;
}  // namespace

float __fl_fontstringwidth(const unsigned char *s) {
  // Returns before the division, which needs a current font for its upem.
  if (!currentOutlineFont || !s) return 0;
  long sum = 0;
  for (; *s; s++) {
    chardesc *cd = __fl_getchardesc(currentOutlineFont, *s);
    if (cd) sum += cd->xadvance;
  }
  return sum * pointSize / currentOutlineFont->upem;
}

void __fl_fontrmoveto(double dx, double dy) {
  penX = static_cast<float>(penX + dx);
  penY = static_cast<float>(penY + dy);
}

void __fl_printPolyChar(const short *data, int words) {
  int i = 0;
  while (i < words) {
    // Follows the same stream layout as __fl_walkPolyChar but prints untransformed coordinates: 1,
    // 1, 5, 6, 3 gives beginloop, vert 5 6, endloop, ret.
    int op = data[i++];
    if (op == 1) {
      printf("beginloop\n");
    } else if (op == 2) {
      printf("endloop\n\n");
      printf("beginloop\n");
    } else if (op == 3) {
      printf("endloop\n\n");
      printf("ret\n");
      return;
    } else if (op == 4) {
      printf("ret\n");
      return;
    }
    if (i >= words) return;
    int n = data[i++];
    for (int v = 0; v < n && i + 1 < words; v++, i += 2) printf("\tvert %d %d\n", data[i], data[i + 1]);
  }
}
