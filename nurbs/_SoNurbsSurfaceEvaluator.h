// The toolkit's surface evaluator: Bezier patches evaluated on the CPU in
// double precision, handed point by point with their derivatives to a list
// of maps. Rows of the sampling grid are kept in three slots and their grid
// points cached, because the tiling asks for the same points repeatedly.
#ifndef TESSARIN_SONURBSSURFACEEVALUATOR_H
#define TESSARIN_SONURBSSURFACEEVALUATOR_H

#include "_SoNurbsSurfaceMap.h"
#include "_SoNurbsTessellator.h"

class _SoNurbsSurfaceEvaluator : public _SoNurbsBasicSurfaceEvaluator {
 public:
  // invalid: the value written into the slots' v to forget their rows.
  // drawsGL: strips are bracketed by glBegin/glEnd; otherwise the maps
  // alone take the points.
  explicit _SoNurbsSurfaceEvaluator(float invalid = invalidMarker(), bool drawsGL = true);
  ~_SoNurbsSurfaceEvaluator() override;
  _SoNurbsSurfaceEvaluator(const _SoNurbsSurfaceEvaluator &) = delete;
  _SoNurbsSurfaceEvaluator &operator=(const _SoNurbsSurfaceEvaluator &) = delete;

  // The NaN (bit pattern 0x7F800001) that never matches a row.
  static float invalidMarker();

  // Takes ownership; the newest map is walked first.
  void addMap(_SoNurbsSurfaceMap *map);
  _SoNurbsSurfaceMap *typeToMap(long type) const;

  void enable(long type) override;
  void disable(long type) override;
  void bgnmap2f(long) override;
  void map2f(long type, float u1, float u2, long ustride, long uorder, float v1, float v2, long vstride, long vorder,
             float *pts) override;
  void mapgrid2f(long nu, float u1, float u2, long nv, float v1, float v2) override;
  void mapmesh2f(long style, long umin, long umax, long vmin, long vmax) override;
  void evalcoord2f(long type, float u, float v) override;
  void evalpoint2i(long i, long j) override;
  void endmap2f() override;
  void bgnline() override;
  void endline() override;
  void bgnclosedline() override;
  void endclosedline() override;
  void bgntmesh(long) override;
  void swaptmesh() override;
  void endtmesh() override;
  void bgnqstrip() override;
  void endqstrip() override;

  // Row curves loaded and points evaluated so far (cached points replayed
  // are not evaluated).
  long rowsEvaluated() const { return rowCount; }
  long pointsEvaluated() const { return pointCount; }
  // The cache entries [lo, hi) of a slot that hold valid points.
  void cachedRange(int slot, int &lo, int &hi) const {
    lo = range[slot][0];
    hi = range[slot][1];
  }

 protected:
  // Begins a primitive of the given GL type; every map starts a new strip.
  void beginPrimitive(unsigned int glType);
  void endPrimitive();
  void startNewTriStrip();
  void makeMesh(long umin, long umax, long vmin, long vmax);
  void compute(float u, float v, int slot, long e);
  void setv(float v, int slot);
  void mapeval(float u, float v, int slot, int e);
  int nextlru();
  void emptyRanges();
  bool matches(float a, float b) const;

  _SoNurbsSurfaceMap *maps = nullptr;
  const float invalid;
  const bool drawsGL;
  float u0 = 0.0f, v0 = 0.0f, du = 0.0f, dv = 0.0f;
  int lru = 0;
  float vs[3];
  int range[3][2];
  long rowCount = 0;
  long pointCount = 0;
};

#endif
