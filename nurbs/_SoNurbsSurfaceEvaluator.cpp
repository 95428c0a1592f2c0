/*
 * Evaluates Bezier surface patches and their derivatives at single points or over a grid and feeds
 * the results to a list of maps. Each map first collapses the v direction into a row, which is a
 * curve in u for one fixed v, and then evaluates that row at each u. Three row slots are shared by
 * number between the evaluator, which tracks their v values and cached ranges, and the maps, which
 * hold the data. Calls run in order: bgnmap2f, map2f and enable, mapgrid2f, then meshes or points,
 * and endmap2f.
 */
#include "_SoNurbsSurfaceEvaluator.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>

_SoNurbsSurfaceMap::~_SoNurbsSurfaceMap() { delete[] rows; }

// Stores the patch description for later evaluation. Only the pointer to the control points is
// kept, so they must stay in place while the patch is evaluated. Orders or coordinate counts that
// would overrun the fixed-size rows are refused and leave the map undefined.
bool _SoNurbsSurfaceMap::map2f(float nu1, float nu2, long nustride, long nuorder, float nv1, float nv2, long nvstride,
                               long nvorder, float *pts) {
  // The row cache holds at most ROW_POINTS control points per row.
  if (nuorder < 1 || nuorder > ROW_POINTS || nvorder < 1 || nvorder > _SoNurbsIsocurveEvaluator::MAX_ORDER || !pts ||
      ncoords > COORDS) {
    defined = 0;
    return false;
  }
  if (!rows) {
    rows = new Row[3];
  }
  u1 = nu1;
  u2 = nu2;
  ustride = nustride;
  uorder = nuorder;
  v1 = nv1;
  v2 = nv2;
  vstride = nvstride;
  vorder = nvorder;
  points = pts;
  defined = 1;
  return true;
}

// Evaluates every column of control points at v, one coordinate at a time. The resulting value, dv
// and dvv rows are themselves control points of curves in u, which mapeval uses.
void _SoNurbsSurfaceMap::setv(float v, int slot) {
  Row &row = rows[slot];
  evaluator.init(static_cast<int>(vorder), static_cast<int>(vstride), v, v1, v2);
  for (long k = uorder - 1; k >= 0; k--) {
    for (int c = ncoords - 1; c >= 0; c--) {
      evaluator.evaluate(points + k * ustride + c, &row.value[k][c], &row.dv[k][c], &row.dvv[k][c]);
    }
  }
}

// Fills entry e from the row: out[0] is the point, out[1] and out[2] the u and v derivatives,
// out[3], out[4] and out[5] the uu, uv and vv ones. The row must have been filled by setv first.
void _SoNurbsSurfaceMap::mapeval(float u, int slot, int e) {
  Row &row = rows[slot];
  float(*out)[COORDS] = row.entry[e];
  evaluator.init(static_cast<int>(uorder), COORDS, u, u1, u2);
  for (int c = ncoords - 1; c >= 0; c--) {
    evaluator.evaluate(&row.value[0][c], &out[0][c], &out[1][c], &out[3][c]);
    evaluator.evaluate(&row.dv[0][c], &out[2][c], &out[4][c], nullptr);
    evaluator.evaluate(&row.dvv[0][c], &out[5][c], nullptr, nullptr);
  }
}

void _SoNurbsSurfaceMap::output(float *p, int slot, int e) {
  float(*in)[COORDS] = rows[slot].entry[e];
  domain(p);
  uuderiv(in[3]);
  uvderiv(in[4]);
  vvderiv(in[5]);
  uderiv(in[1]);
  vderiv(in[2]);
  // The point goes last, so a map has received all derivatives by the time it handles the
  // position.
  point(in[0]);
}

// ---------------------------------------------------------------------------

float _SoNurbsSurfaceEvaluator::invalidMarker() {
  // This bit pattern is a NaN. Any comparison with it is false, so a slot holding it matches no v,
  // and memcpy sets the bits without a numeric conversion.
  const uint32_t bits = 0x7F800001u;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

_SoNurbsSurfaceEvaluator::_SoNurbsSurfaceEvaluator(float invalid, bool drawsGL) : invalid(invalid), drawsGL(drawsGL) {
  vs[0] = vs[1] = vs[2] = invalid;
  emptyRanges();
}

_SoNurbsSurfaceEvaluator::~_SoNurbsSurfaceEvaluator() {
  // The evaluator owns the maps passed to addMap and deletes them here.
  while (maps) {
    _SoNurbsSurfaceMap *m = maps;
    maps = m->next;
    delete m;
  }
}

void _SoNurbsSurfaceEvaluator::addMap(_SoNurbsSurfaceMap *map) {
  // New maps go to the front, so the map added last is visited first in every loop over the list.
  map->next = maps;
  maps = map;
}

_SoNurbsSurfaceMap *_SoNurbsSurfaceEvaluator::typeToMap(long type) const {
  for (_SoNurbsSurfaceMap *m = maps; m; m = m->next) {
    if (m->isType(type)) {
      return m;
    }
  }
  return nullptr;
}

void _SoNurbsSurfaceEvaluator::emptyRanges() {
  for (auto &r : range) {
    r[0] = r[1] = 0;
  }
}

bool _SoNurbsSurfaceEvaluator::matches(float a, float b) const {
  // The tolerance is absolute, so v values closer together than 1e-6 share a row.
  return std::fabs(static_cast<double>(a) - static_cast<double>(b)) < 1e-6;
}

void _SoNurbsSurfaceEvaluator::enable(long type) {
  if (_SoNurbsSurfaceMap *m = typeToMap(type)) {
    m->enabled = 1;
  }
}

void _SoNurbsSurfaceEvaluator::disable(long type) {
  if (_SoNurbsSurfaceMap *m = typeToMap(type)) {
    m->enabled = 0;
  }
}

void _SoNurbsSurfaceEvaluator::bgnmap2f(long) {
  for (_SoNurbsSurfaceMap *m = maps; m; m = m->next) {
    m->enabled = 0;
  }
  lru = 0;
  vs[0] = vs[1] = vs[2] = invalid;
  emptyRanges();
}

void _SoNurbsSurfaceEvaluator::endmap2f() {
  for (_SoNurbsSurfaceMap *m = maps; m; m = m->next) {
    m->enabled = 0;
  }
}

void _SoNurbsSurfaceEvaluator::map2f(long type, float u1, float u2, long ustride, long uorder, float v1, float v2,
                                     long vstride, long vorder, float *pts) {
  _SoNurbsSurfaceMap *m = typeToMap(type);
  if (!m) {
    return;
  }
  m->map2f(u1, u2, ustride, uorder, v1, v2, vstride, vorder, pts);
  // The rows were computed from the old control points, so all three slots are forgotten.
  vs[0] = vs[1] = vs[2] = invalid;
  emptyRanges();
}

void _SoNurbsSurfaceEvaluator::mapgrid2f(long nu, float u1, float u2, long nv, float v1, float v2) {
  // Cached entries are numbered by grid column, which means another u once the grid changes. The
  // rows stay, as they depend on v alone.
  emptyRanges();
  u0 = u1;
  // nu and nv count steps, not points, and must not be zero: 4 steps over [0, 2] give du = 0.5.
  du = (u2 - u1) / static_cast<float>(nu);
  v0 = v1;
  dv = (v2 - v1) / static_cast<float>(nv);
}

void _SoNurbsSurfaceEvaluator::mapmesh2f(long, long umin, long umax, long vmin, long vmax) {
  makeMesh(umin, umax, vmin, vmax);
}

// Hands out slots 0, 1, 2 in turn and starts again, whichever was used last.
int _SoNurbsSurfaceEvaluator::nextlru() {
  if (lru == 3) {
    lru = 0;
  }
  return lru++;
}

void _SoNurbsSurfaceEvaluator::setv(float v, int slot) {
  vs[slot] = v;
  // Entries cached for the slot's previous v are no longer valid.
  range[slot][0] = range[slot][1] = 0;
  rowCount++;
  for (_SoNurbsSurfaceMap *m = maps; m; m = m->next) {
    // Maps that are not active get no row, so a map has to be enabled before the first evaluation
    // that is to include it.
    if (m->active()) {
      m->setv(v, slot);
    }
  }
}

void _SoNurbsSurfaceEvaluator::mapeval(float u, float v, int slot, int e) {
  float p[2] = {u, v};
  pointCount++;
  for (_SoNurbsSurfaceMap *m = maps; m; m = m->next) {
    if (m->active()) {
      m->mapeval(u, slot, e);
      m->output(p, slot, e);
    }
  }
}

// Outputs grid entry e of a slot, evaluating it only if it is not cached. The cache is one
// contiguous range [lo, hi). From [3, 5), entry 5 extends it to [3, 6) and entry 2 to [2, 5);
// entry 9 is evaluated but leaves the range alone, so it is evaluated again next time.
void _SoNurbsSurfaceEvaluator::compute(float u, float v, int slot, long e) {
  int &lo = range[slot][0];
  int &hi = range[slot][1];
  if (e >= lo && e < hi) {
    float p[2] = {u, v};
    for (_SoNurbsSurfaceMap *m = maps; m; m = m->next) {
      if (m->active()) {
        m->output(p, slot, static_cast<int>(e));
      }
    }
    return;
  }
  // Only entries 1 .. 99 are cached; anything else uses the scratch entry.
  if (e < 1 || e >= _SoNurbsSurfaceMap::ENTRIES) {
    mapeval(u, v, slot, 0);
    return;
  }
  if (e == hi && lo < hi) {
    hi = static_cast<int>(e) + 1;
  } else if (lo == hi) {
    lo = static_cast<int>(e);
    hi = static_cast<int>(e) + 1;
  } else if (e == lo - 1) {
    lo = static_cast<int>(e);
  }
  mapeval(u, v, slot, static_cast<int>(e));
}

void _SoNurbsSurfaceEvaluator::evalcoord2f(long, float u, float v) {
  int slot = -1;
  for (int k = 0; k < 3; k++) {
    if (matches(vs[k], v)) {
      slot = k;
      break;
    }
  }
  if (slot < 0) {
    slot = nextlru();
    setv(v, slot);
  }
  // An arbitrary u has no grid column, so the result goes to scratch entry 0, which compute never
  // treats as cached.
  mapeval(u, v, slot, 0);
}

void _SoNurbsSurfaceEvaluator::evalpoint2i(long i, long j) {
  const float u = static_cast<float>(i) * du + u0;
  const float v = static_cast<float>(j) * dv + v0;
  // Slots 1 and 0 are the ones makeMesh fills, so their entries can be reused. Column i is entry i
  // + 1, since entry 0 is scratch.
  if (matches(v, vs[1])) {
    compute(u, v, 1, i + 1);
  } else if (matches(v, vs[0])) {
    compute(u, v, 0, i + 1);
  } else if (matches(v, vs[2])) {
    mapeval(u, v, 2, 0);
  } else {
    const int slot = nextlru();
    setv(v, slot);
    mapeval(u, v, slot, 0);
  }
}

// Emits one strip per grid row, keeping its lower and upper v in slots 0 and 1. The upper row of
// one strip is the lower row of the next, so the slots swap roles: strip 0 has v0 in slot 1 and v1
// in slot 0, and strip 1 keeps v1 and loads only v2, into slot 1.
void _SoNurbsSurfaceEvaluator::makeMesh(long umin, long umax, long vmin, long vmax) {
  for (long j = vmin; j < vmax; j++) {
    const float vlo = v0 + static_cast<float>(j) * dv;
    const float vhi = v0 + static_cast<float>(j + 1) * dv;
    int lower, upper;
    if (matches(vlo, vs[1])) {
      if (!matches(vhi, vs[0])) setv(vhi, 0);
      lower = 1;
      upper = 0;
    } else if (matches(vlo, vs[0])) {
      if (!matches(vhi, vs[1])) setv(vhi, 1);
      lower = 0;
      upper = 1;
    } else if (matches(vhi, vs[1])) {
      setv(vlo, 0);
      lower = 0;
      upper = 1;
    } else {
      setv(vlo, 1);
      setv(vhi, 0);
      lower = 1;
      upper = 0;
    }
    bgnqstrip();
    // umax is included and vmax is not: umin 0 and umax 4 give 5 columns, so 10 points and 4 quads
    // per strip.
    for (long i = umin; i <= umax; i++) {
      const float u = u0 + static_cast<float>(i) * du;
      compute(u, vlo, lower, i + 1);
      compute(u, vhi, upper, i + 1);
    }
    endqstrip();
  }
}

void _SoNurbsSurfaceEvaluator::startNewTriStrip() {
  for (_SoNurbsSurfaceMap *m = maps; m; m = m->next) {
    m->startNewTriStrip();
  }
}

void _SoNurbsSurfaceEvaluator::beginPrimitive(unsigned int glType) {
  if (drawsGL) {
    glBegin(glType);
  }
  // Needed without GL too, because the maps must drop the vertices of the previous strip.
  startNewTriStrip();
}

void _SoNurbsSurfaceEvaluator::endPrimitive() {
  if (drawsGL) {
    glEnd();
  }
}

void _SoNurbsSurfaceEvaluator::bgnline() { beginPrimitive(GL_LINE_STRIP); }

void _SoNurbsSurfaceEvaluator::bgnclosedline() { beginPrimitive(GL_LINE_LOOP); }

void _SoNurbsSurfaceEvaluator::bgntmesh(long) { beginPrimitive(GL_TRIANGLES); }

// Opened as separate triangles because the vertex maps split the strip into triangles themselves.
void _SoNurbsSurfaceEvaluator::bgnqstrip() { beginPrimitive(GL_TRIANGLES); }

void _SoNurbsSurfaceEvaluator::swaptmesh() {
  for (_SoNurbsSurfaceMap *m = maps; m; m = m->next) {
    m->swapTriStripVertices();
  }
}

void _SoNurbsSurfaceEvaluator::endline() { endPrimitive(); }

void _SoNurbsSurfaceEvaluator::endclosedline() { endPrimitive(); }

void _SoNurbsSurfaceEvaluator::endtmesh() { endPrimitive(); }

void _SoNurbsSurfaceEvaluator::endqstrip() { endPrimitive(); }
