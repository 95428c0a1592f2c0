// Scan conversion of outline characters: the loops are filled with the
// even-odd rule from an edge list, and every edge is also stroked thinly so
// that stems narrower than a pixel stay visible.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "flint.h"

namespace {

// Turns a character's loops into a one-bit bitmap in two walks over the same data. The first walk
// finds the extent, which sizes the bitmap and sets its origin; the second strokes each edge
// straight into the bitmap and queues it for filling. Rows are then filled from the bottom up,
// with a list of active edges whose x moves along by its slope. Both walks share a ScanState, and
// its bitmap and height must be set before the second one.
struct Edge {
  // top and bottom are y values with y pointing up; x starts at the bottom end and later holds the
  // crossing with the current row.
  float top, bottom, x, slope;
};

struct ScanState {
  FLbm *bm = nullptr;
  float half = 0, width = 0;
  int height = 0;
  std::vector<Edge> edges;
  int points = 0;
  float firstX = 0, firstY = 0, prevX = 0, prevY = 0;
  float xmin = 100000, xmax = -100000, ymin = 100000, ymax = -100000;
  bool seen = false;
};

void setPix(FLbm *bm, int x, int y) {
  if (x < 0 || y < 0 || x >= bm->width || y >= bm->height) return;
  // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1 of the row.
  unsigned char *row = reinterpret_cast<unsigned char *>(bm->bits) + static_cast<size_t>(y) * bm->wordsPerRow * 2;
  row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
}

void stroke(ScanState &s, float xa, float ya, float xb, float yb) {
  xa += 0.5f;
  ya += 0.5f;
  xb += 0.5f;
  yb += 0.5f;
  float h = (s.width - 1) / 2;
  bool alongY = fabsf(yb - ya) > fabsf(xb - xa);
  // Steep edges swap their axes so that the loop steps along the longer direction and leaves no
  // gaps; setPix swaps them back.
  if (alongY) {
    std::swap(xa, ya);
    std::swap(xb, yb);
  }
  if (xa > xb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  // Skips an edge with almost no length, which would make the division below blow up.
  if (xb - xa < 1e-6f) return;
  float c = floorf(xa) + 0.5f;
  if (c < xa) c += 1;
  // Visits pixel centres from xa up to but not including xb: 1.2 to 3.9 gives 1.5, 2.5 and 3.5.
  for (; c < xb; c += 1) {
    float t = (c - xa) / (xb - xa);
    float y = ya + t * (yb - ya);
    int lo = static_cast<int>(floorf(y - h)), hi = static_cast<int>(floorf(y + h));
    int col = static_cast<int>(c);
    for (int r = lo; r <= hi; r++) {
      if (alongY)
        setPix(s.bm, r, col);
      else
        setPix(s.bm, col, r);
    }
  }
}

void addEdge(ScanState &s, float px, float py, float qx, float qy) {
  // The fill coordinates are shifted by +0.5 in x and -0.5 in y. Taking 1 off x here, with the 0.5
  // that stroke adds to both, puts the stroke back on the true outline.
  stroke(s, px - 1, py, qx - 1, qy);
  float ux = px, uy = py, lx = qx, ly = qy;
  if (qy > py) {
    ux = qx;
    uy = qy;
    lx = px;
    ly = py;
  }
  float dy = uy - ly;
  // Level edges never cross a row, and those wholly outside the bitmap's rows can't affect the
  // fill.
  if (dy < 1e-7f || uy <= 0 || ly >= s.height) return;
  s.edges.push_back(Edge{uy, ly, lx, (ux - lx) / dy});
}

void boxWalk(int step, double x, double y, void *user) {
  if (step != FL_WALK_VERTEX) return;
  ScanState &s = *static_cast<ScanState *>(user);
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  s.seen = true;
  s.xmin = std::min(s.xmin, fx);
  s.xmax = std::max(s.xmax, fx);
  s.ymin = std::min(s.ymin, fy);
  s.ymax = std::max(s.ymax, fy);
}

void edgeWalk(int step, double x, double y, void *user) {
  ScanState &s = *static_cast<ScanState *>(user);
  if (step == FL_WALK_BEGIN) {
    s.points = 0;
  } else if (step == FL_WALK_END) {
    // Joins the last vertex to the first, as the data doesn't have to repeat the starting point.
    if (s.points > 0) addEdge(s, s.prevX, s.prevY, s.firstX, s.firstY);
    s.points = 0;
  } else {
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (s.points == 0) {
      s.firstX = fx;
      s.firstY = fy;
    } else {
      addEdge(s, s.prevX, s.prevY, fx, fy);
    }
    s.prevX = fx;
    s.prevY = fy;
    s.points++;
  }
}

}  // namespace

FLbm *__fl_polychartobm(const chardesc *cd, const double *t, float strokeWidth) {
  ScanState s;
  s.width = strokeWidth;
  s.half = strokeWidth / 2;
  int words = cd && cd->data ? cd->datalen / 2 : 0;
  if (cd && cd->data) __fl_walkPolyChar(cd->data, words, t, boxWalk, &s);
  if (!s.seen) s.xmin = s.xmax = s.ymin = s.ymax = 0;
  // Half the stroke width is added on each side before rounding outward. An extent of 0.2 to 7.6
  // with width 1 runs from -1 to 9, so the bitmap is 10 wide and xorig is 1.
  double x0 = floor(s.xmin - s.half), y0 = floor(s.ymin - s.half);
  double x1 = ceil(s.xmax + s.half), y1 = ceil(s.ymax + s.half);
  double w = x1 - x0, h = y1 - y0;
  // Written as negated tests so that a NaN size is refused as well.
  if (!(w <= 32767) || !(h <= 32767)) return nullptr;  // left out, never truncated
  FLbm *bm = __fl_bmnew(w < 1 ? 1 : static_cast<int>(w), h < 1 ? 1 : static_cast<int>(h));
  if (!bm) return nullptr;
  bm->xorig = static_cast<float>(0.0 - x0);  // never -0
  bm->yorig = static_cast<float>(0.0 - y0);  // never -0
  if (!cd || !cd->data) return bm;
  s.bm = bm;
  s.height = bm->height;
  // The half-pixel shifts let whole-number rows and truncated x values stand for pixel centres.
  double td[6] = {t[0], t[1], t[2], t[3], t[4] - x0 + 0.5, t[5] - y0 - 0.5};
  __fl_walkPolyChar(cd->data, words, td, edgeWalk, &s);

  // Pending edges sorted by their bottom.
  std::stable_sort(s.edges.begin(), s.edges.end(), [](const Edge &a, const Edge &b) { return a.bottom < b.bottom; });
  std::vector<Edge> active;
  size_t next = 0;
  for (int r = 0; r < bm->height; r++) {
    float y = static_cast<float>(r);
    // An edge covers its bottom but not its top, so a vertex joining two rising edges is counted
    // once.
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge &e) { return e.top <= y; }), active.end());
    while (next < s.edges.size() && s.edges[next].bottom <= y) {
      Edge e = s.edges[next++];
      if (e.top <= y) continue;
      // Moves x from the edge's bottom up to this row: bottom 1.25, x 4 and slope 2 give 5.5 at
      // row 2.
      e.x = e.x - (e.bottom - y) * e.slope;
      active.push_back(e);
    }
    // Sorted again on each row because edges may cross between rows, and the even-odd pairing
    // needs them from left to right.
    std::stable_sort(active.begin(), active.end(), [](const Edge &a, const Edge &b) { return a.x < b.x; });
    for (size_t i = 0; i + 1 < active.size(); i += 2) {
      int a = static_cast<int>(active[i].x), b = static_cast<int>(active[i + 1].x);
      if (a < 0) a = 0;
      if (b > bm->width) b = bm->width;
      for (int c = a; c < b; c++) setPix(bm, c, r);
    }
    // Must follow the fill, since it moves each crossing on to the next row.
    for (Edge &e : active) e.x += e.slope;
  }
  return bm;
}
