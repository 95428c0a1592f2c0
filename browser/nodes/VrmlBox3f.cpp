#include "VrmlBox3f.h"

#include "SbMatrix.h"

namespace {
// Clip coordinate j of the corner that maximises (or, with maximise FALSE,
// minimises) it; a zero entry takes the minimum for the maximising corner.
inline float extreme(const SbMatrix &m, const SbVec3f &lo, const SbVec3f &hi, int j, bool maximise) {
  float sum = m[3][j];
  for (int k = 0; k < 3; k++) {
    bool takeMax = m[k][j] > 0.0f;
    if (!maximise) takeMax = !takeMax;
    sum += (takeMax ? hi[k] : lo[k]) * m[k][j];
  }
  return sum;
}

inline int classify(float c, float w) { return (c < w ? 1 : 0) + (c < -w ? 2 : 0); }
}  // namespace

SbBool VrmlBox3f::outside(const SbMatrix &m, int &bits) const {
  const SbVec3f &lo = getMin();
  const SbVec3f &hi = getMax();
  float wMax = extreme(m, lo, hi, 3, true);
  if (wMax < 0.0f) return TRUE;
  float wMin = extreme(m, lo, hi, 3, false);
  for (int i = 0; i < 3; i++) {
    if ((bits & (1 << i)) == 0) continue;
    float cMin = extreme(m, lo, hi, i, false);
    float cMax = extreme(m, lo, hi, i, true);
    int a = classify(cMin, wMin), b = classify(cMin, wMax);
    int c = classify(cMax, wMin), d = classify(cMax, wMax);
    if (a != b || a != c || a != d) continue;
    if (a == 0 || a == 3) return TRUE;
    bits &= ~(1 << i);
  }
  return FALSE;
}
