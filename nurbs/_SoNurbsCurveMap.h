// One map of the toolkit's curve evaluator: the control points of the
// current segment of one map type, handed point by point with derivatives
// to what the subclass does with them.
#ifndef TESSARIN_SONURBSCURVEMAP_H
#define TESSARIN_SONURBSCURVEMAP_H

#include "_SoNurbsIsocurveEvaluator.h"

class _SoNurbsCurveMap {
 public:
  _SoNurbsCurveMap(long type, int isRational, int ncoords) : type(type), isRational(isRational), ncoords(ncoords) {}
  virtual ~_SoNurbsCurveMap() = default;
  _SoNurbsCurveMap(const _SoNurbsCurveMap &) = delete;
  _SoNurbsCurveMap &operator=(const _SoNurbsCurveMap &) = delete;

  // A new line strip begins.
  virtual void startNewLine() {}
  virtual void domain(float *) {}
  virtual void point(float *) {}
  virtual void uderiv(float *) {}
  virtual void uuderiv(float *) {}

  bool isType(long t) const { return type == t; }
  // Evaluates the segment at u and hands the results on (defined and
  // enabled maps only).
  void evalcoord1f(float u);

  _SoNurbsIsocurveEvaluator evaluator;
  _SoNurbsCurveMap *next = nullptr;
  const long type;
  const int isRational;
  const int ncoords;
  float *points = nullptr;
  long order = 0;
  long stride = 0;
  float u1 = 0.0f, u2 = 0.0f;
  int enabled = 0;
  int defined = 0;
};

#endif
