// Evaluates one coordinate of one Bezier segment (value, first and second
// derivative) by de Casteljau's algorithm in double precision.
#ifndef TESSARIN_SONURBSISOCURVEEVALUATOR_H
#define TESSARIN_SONURBSISOCURVEEVALUATOR_H

class _SoNurbsIsocurveEvaluator {
 public:
  // Longest segment supported (the tessellator rejects higher orders).
  static constexpr int MAX_ORDER = 24;

  // Prepares evaluation at t of segments of `order` control values, `stride`
  // floats apart, over [t1, t2].
  void init(int order, int stride, float t, float t1, float t2);
  // Evaluates the control values starting at cp; any output may be null.
  void evaluate(const float *cp, float *value, float *deriv, float *deriv2) const;

  int order = 0;
  int stride = 0;
  double s = 0.0;
  double sPrime = 0.0;
  double d1 = 0.0;
  double d2 = 0.0;
};

#endif
