// One map of the toolkit's surface evaluator: the control net of the
// current patch of one map type, a cache of evaluated rows and grid points,
// and the operations a subclass implements to use each evaluated point.
#ifndef TESSARIN_SONURBSSURFACEMAP_H
#define TESSARIN_SONURBSSURFACEMAP_H

#include "_SoNurbsIsocurveEvaluator.h"

class _SoNurbsSurfaceMap {
 public:
  static constexpr int ROW_POINTS = 24;  // control points of a row curve
  static constexpr int COORDS = 5;       // floats per point
  static constexpr int ENTRIES = 100;    // cached points per row (entry 0: scratch)

  // The u-direction curve at one v: value, v- and vv-derivative control
  // points, and the points evaluated on it.
  struct Row {
    float value[ROW_POINTS][COORDS];
    float dv[ROW_POINTS][COORDS];
    float dvv[ROW_POINTS][COORDS];
    // point, u-, v-, uu-, uv- and vv-derivative of each entry.
    float entry[ENTRIES][6][COORDS];
  };

  _SoNurbsSurfaceMap(long type, int isRational, int ncoords) : type(type), isRational(isRational), ncoords(ncoords) {}
  virtual ~_SoNurbsSurfaceMap();
  _SoNurbsSurfaceMap(const _SoNurbsSurfaceMap &) = delete;
  _SoNurbsSurfaceMap &operator=(const _SoNurbsSurfaceMap &) = delete;

  virtual void startNewTriStrip() {}
  virtual void swapTriStripVertices() {}
  virtual void domain(float *) {}
  virtual void point(float *) {}
  virtual void uderiv(float *) {}
  virtual void vderiv(float *) {}
  virtual void uuderiv(float *) {}
  virtual void uvderiv(float *) {}
  virtual void vvderiv(float *) {}

  bool isType(long t) const { return type == t; }
  bool active() const { return defined && enabled; }
  // Records a patch; false (and the map undefined) when it cannot be
  // evaluated.
  bool map2f(float u1, float u2, long ustride, long uorder, float v1, float v2, long vstride, long vorder, float *pts);
  // Loads the row curve at v into a slot.
  void setv(float v, int slot);
  // Evaluates the row of a slot at u into cache entry e.
  void mapeval(float u, int slot, int e);
  // Hands cache entry e of a slot on, with the domain point p.
  void output(float *p, int slot, int e);

  _SoNurbsIsocurveEvaluator evaluator;
  _SoNurbsSurfaceMap *next = nullptr;
  const long type;
  const int isRational;
  const int ncoords;
  float *points = nullptr;
  long ustride = 0, vstride = 0;
  long uorder = 0, vorder = 0;
  float u1 = 0.0f, v1 = 0.0f, u2 = 0.0f, v2 = 0.0f;
  Row *rows = nullptr;  // three slots
  int enabled = 0;
  int defined = 0;
};

#endif
