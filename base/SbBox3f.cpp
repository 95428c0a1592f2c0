/*
 * Does the arithmetic of the 3D float box: growing, overlap, center, volume, extent along a
 * direction, transformation and a nearby surface point. Both getSpan and the projective path of
 * transform walk the eight points made by corner. The affine path works on the bounds directly,
 * with SSE2 where it is available.
 */
#include "SbBox3f.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cfloat>
#include <cmath>

#include "SbMatrix.h"

void SbBox3f::makeEmpty() {
  min.setValue(FLT_MAX, FLT_MAX, FLT_MAX);
  max.setValue(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void SbBox3f::extendBy(const SbVec3f &pt) {
  for (int i = 0; i < 3; i++) {
    if (pt[i] < min[i]) min[i] = pt[i];
    if (pt[i] > max[i]) max[i] = pt[i];
  }
}

void SbBox3f::extendBy(const SbBox3f &box) {
  if (box.isEmpty()) return;
  for (int i = 0; i < 3; i++) {
    if (box.min[i] < min[i]) min[i] = box.min[i];
    if (box.max[i] > max[i]) max[i] = box.max[i];
  }
}

SbBool SbBox3f::intersect(const SbVec3f &pt) const {
  return pt[0] >= min[0] && pt[1] >= min[1] && pt[2] >= min[2] && pt[0] <= max[0] && pt[1] <= max[1] && pt[2] <= max[2];
}

SbBool SbBox3f::intersect(const SbBox3f &box) const {
  for (int i = 0; i < 3; i++)
    if (!(min[i] <= box.max[i] && max[i] >= box.min[i])) return FALSE;
  return TRUE;
}

SbVec3f SbBox3f::getCenter() const {
  return SbVec3f(static_cast<float>((static_cast<double>(min[0]) + max[0]) / 2.0),
                 static_cast<float>((static_cast<double>(min[1]) + max[1]) / 2.0),
                 static_cast<float>((static_cast<double>(min[2]) + max[2]) / 2.0));
}

float SbBox3f::getVolume() const {
  // The bounds set by makeEmpty would otherwise multiply to minus infinity. A flat box gets 0 from
  // the product itself.
  if (min[0] > max[0]) return 0.0f;
  return (max[0] - min[0]) * (max[1] - min[1]) * (max[2] - min[2]);
}

namespace {

// A set bit picks min and a clear one max, with bit 0 for x, bit 1 for y and bit 2 for z: i = 5
// gives (min x, max y, min z).
inline SbVec3f corner(const SbVec3f &min, const SbVec3f &max, int i) {
  return SbVec3f((i & 1) ? min[0] : max[0], (i & 2) ? min[1] : max[1], (i & 4) ? min[2] : max[2]);
}

}  // namespace

void SbBox3f::getSpan(const SbVec3f &direction, float &dMin, float &dMax) const {
  SbVec3f dir = direction;
  // Unit length makes the dot products distances along the direction: the box (0, 0, 0) to (1, 2,
  // 3) and direction (0, 5, 0) give 0 and 2.
  dir.normalize();
  dMin = FLT_MAX;
  dMax = -FLT_MAX;
  for (int i = 0; i < 8; i++) {
    const float d = corner(min, max, i).dot(dir);
    if (d < dMin) dMin = d;
    if (d > dMax) dMax = d;
  }
}

void SbBox3f::transform(const SbMatrix &m) {
  if (isEmpty()) return;
  // An affine matrix has the last column (0, 0, 0, 1); the sum of squared differences leaves room
  // for rounding.
  const double w = 1.0 - m[3][3];
  const double affine = static_cast<double>(m[0][3] * m[0][3]) + static_cast<double>(m[1][3] * m[1][3]) +
                        static_cast<double>(m[2][3] * m[2][3]) + w * w;
  if (affine < 1e-5) {
    // Each bound adds, row by row, the smaller (larger) of the two products
    // (the second when they are unordered): the three bounds side by side,
    // minps(a, b) being a < b ? a : b and maxps(b, a) a < b ? b : a.
#if defined(__SSE2__)
    __m128 l = _mm_loadu_ps(m[3]), h = l;
    // The sums start from row 3, the translation. With translation 10, factor -2 and x from 1 to
    // 3, the products -2 and -6 give the new bounds 4 and 8.
    for (int j = 0; j < 3; j++) {
      const __m128 row = _mm_loadu_ps(m[j]);
      const __m128 a = _mm_mul_ps(row, _mm_set1_ps(min[j]));
      const __m128 b = _mm_mul_ps(row, _mm_set1_ps(max[j]));
      l = _mm_add_ps(l, _mm_min_ps(a, b));
      h = _mm_add_ps(h, _mm_max_ps(b, a));
    }
    // Four floats are stored, but the fourth belongs to the w column and is not used.
    float newMin[4], newMax[4];
    _mm_storeu_ps(newMin, l);
    _mm_storeu_ps(newMax, h);
#else
    const float lo[3] = {min[0], min[1], min[2]}, hi[3] = {max[0], max[1], max[2]};
    float newMin[3], newMax[3];
    for (int i = 0; i < 3; i++) {
      float l = m[3][i], h = m[3][i];
      for (int j = 0; j < 3; j++) {
        const float a = m[j][i] * lo[j];
        const float b = m[j][i] * hi[j];
        const bool less = a < b;
        l += less ? a : b;
        h += less ? b : a;
      }
      newMin[i] = l;
      newMax[i] = h;
    }
#endif
    min.setValue(newMin[0], newMin[1], newMin[2]);
    max.setValue(newMax[0], newMax[1], newMax[2]);
    return;
  }
  SbVec3f corners[8];
  // The divide by w rules out adding up bounds axis by axis, so the corners are transformed one by
  // one. All eight must be done before makeEmpty overwrites min and max.
  for (int i = 0; i < 8; i++) m.multVecMatrix(corner(min, max, i), corners[i]);
  makeEmpty();
  for (const SbVec3f &c : corners) extendBy(c);
}

SbVec3f SbBox3f::getClosestPoint(const SbVec3f &point) const {
  if (isEmpty()) return point;
  const SbVec3f center = getCenter();
  // The center favors no face, so the middle of the max z face is chosen.
  if (point == center) return SbVec3f((min[0] + max[0]) / 2.0f, (min[1] + max[1]) / 2.0f, max[2]);

  SbVec3f v = point - center;
  SbVec3f half = (max - min) / 2.0f;
  // A flat axis keeps its raw offset, which avoids dividing by zero; its zero half size later puts
  // the result back on the center plane.
  for (int i = 0; i < 3; i++)
    if (half[i] > 0.0f) v[i] /= half[i];
  SbVec3f m(std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2]));
  SbVec3f r = m;
  for (int i = 0; i < 3; i++)
    if (r[i] > 1.0f) r[i] = 1.0f;

  // The axis with the largest offset is pushed out to the surface, even for a point inside: m
  // (0.5, 0.2, 0.1) gives r (1, 0.2, 0.1). The later branches handle ties for the largest, where
  // each tied axis moves out, to an edge or a corner.
  if (m[0] > m[1] && m[0] > m[2])
    r[0] = 1.0f;
  else if (m[1] > m[0] && m[1] > m[2])
    r[1] = 1.0f;
  else if (m[2] > m[0] && m[2] > m[1])
    r[2] = 1.0f;
  else if (m[0] == m[1] && m[0] == m[2])
    r.setValue(1.0f, 1.0f, 1.0f);
  else if (m[0] == m[1])
    r[0] = r[1] = 1.0f;
  else if (m[0] == m[2])
    r[0] = r[2] = 1.0f;
  else if (m[1] == m[2])
    r[1] = r[2] = 1.0f;

  for (int i = 0; i < 3; i++) {
    if (v[i] < 0.0f) r[i] = -r[i];
    r[i] = r[i] * half[i] + center[i];
  }
  return r;
}
