/*
 * Reduces one coordinate's control values by repeated interpolation until a single value is left.
 * init must run before evaluate, because it sets the weights, stride and derivative scales that
 * evaluate reads.
 */
#include "_SoNurbsIsocurveEvaluator.h"

void _SoNurbsIsocurveEvaluator::init(int ord, int str, float t, float t1, float t2) {
  order = ord < 0 ? 0 : (ord > MAX_ORDER ? MAX_ORDER : ord);
  stride = str;
  const float d = static_cast<float>(1.0 / (static_cast<double>(t2) - t1));
  s = static_cast<double>((t - t1) * d);
  sPrime = static_cast<double>((t2 - t) * d);
  // Chain-rule scales for the range: order 4 over [0, 2] gives d1 = 3 * 0.5 = 1.5 and d2 = 3 * 2 *
  // 0.25 = 1.5.
  d1 = static_cast<double>(order - 1) * d;
  d2 = static_cast<double>(order - 1) * (order - 2) * d * d;
}

void _SoNurbsIsocurveEvaluator::evaluate(const float *cp, float *value, float *deriv, float *deriv2) const {
  if (!value && !deriv && !deriv2) {
    return;
  }
  if (value) *value = 0.0f;
  if (deriv) *deriv = 0.0f;
  if (deriv2) *deriv2 = 0.0f;
  if (order < 1) {
    return;
  }
  double b[MAX_ORDER];
  for (int k = 0; k < order; k++) {
    b[k] = cp[static_cast<long>(k) * stride];
  }
  // Derivatives are differences taken while three or two points remain; too low an order leaves
  // the zero set above.
  for (int len = order;; len--) {
    if (len == 3 && deriv2) {
      *deriv2 = static_cast<float>((b[2] - b[1] - (b[1] - b[0])) * d2);
    } else if (len == 2 && deriv) {
      *deriv = static_cast<float>((b[1] - b[0]) * d1);
    } else if (len == 1) {
      if (value) *value = static_cast<float>(b[0]);
      return;
    }
    for (int k = 0; k + 1 < len; k++) {
      b[k] = b[k] * sPrime + b[k + 1] * s;
    }
  }
}
