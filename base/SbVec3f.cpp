/*
 * Holds the longer operations of the float vector: meeting three planes, blending by weights,
 * finding the nearest axis, length, unit scaling and comparison with a tolerance. Results go
 * straight into vec or come back by value; normalize rests on length, and the axis search and
 * equals on dot.
 */
#include "SbVec3f.h"

#include <cmath>

#include "SbPlane.h"

namespace {

// Determinant of the 3x3 matrix with rows a, b, c, expanded in a fixed order.
inline float det3Rows(const SbVec3f &a, const SbVec3f &b, const SbVec3f &c) {
  return a[0] * b[1] * c[2] + a[1] * b[2] * c[0] + a[2] * b[0] * c[1] - c[0] * b[1] * a[2] - c[1] * b[2] * a[0] -
         c[2] * b[0] * a[1];
}

}  // namespace

SbVec3f::SbVec3f(const SbPlane &p0, const SbPlane &p1, const SbPlane &p2) {
  const SbVec3f &n1 = p0.getNormal();
  const SbVec3f &n2 = p1.getNormal();
  const SbVec3f &n3 = p2.getNormal();
  float det = det3Rows(n1, n2, n3);
  if (det > -1e-6f && det < 1e-6f) {
    vec[0] = vec[1] = vec[2] = 0.0f;
    return;
  }
  const float d1 = p0.getDistanceFromOrigin();
  const float d2 = p1.getDistanceFromOrigin();
  const float d3 = p2.getDistanceFromOrigin();
  // Cramer's rule: replace one column at a time by the distances.
  for (int c = 0; c < 3; c++) {
    SbVec3f r1 = n1, r2 = n2, r3 = n3;
    r1[c] = d1;
    r2[c] = d2;
    r3[c] = d3;
    // Normals along x, y, z with distances 2, 3, 4 give det 1; for c = 0 the rows become (2, 0,
    // 0), (3, 1, 0), (4, 0, 1), whose determinant 2 is x.
    vec[c] = det3Rows(r1, r2, r3) / det;
  }
}

SbVec3f &SbVec3f::setValue(const SbVec3f &b, const SbVec3f &P, const SbVec3f &Q, const SbVec3f &R) {
  // b must not be this same vector, as vec[0] is written before later passes read b.vec[0]; P, Q
  // and R may be, since each pass reads only their component i.
  for (int i = 0; i < 3; i++) vec[i] = (P.vec[i] * b.vec[0] + Q.vec[i] * b.vec[1]) + R.vec[i] * b.vec[2];
  return *this;
}

SbVec3f SbVec3f::getClosestAxis() const {
  static const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  int best = 0;
  float bestDot = dot(SbVec3f(axes[0]));
  for (int i = 1; i < 6; i++) {
    float d = dot(SbVec3f(axes[i]));
    // (0.5, -2, 1) picks -y with dot 2; for the zero vector nothing beats the starting +x.
    if (d > bestDot) {
      bestDot = d;
      best = i;
    }
  }
  return SbVec3f(axes[best]);
}

float SbVec3f::length() const {
  float s = vec[0] * vec[0] + vec[1] * vec[1] + vec[2] * vec[2];
  return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

float SbVec3f::normalize() {
  float l = length();
  if (l == 0.0f) {
    vec[0] = vec[1] = vec[2] = 0.0f;
    return 0.0f;
  }
  float k = static_cast<float>(1.0 / l);
  vec[0] *= k;
  vec[1] *= k;
  vec[2] *= k;
  return l;
}

SbBool SbVec3f::equals(const SbVec3f &v, float tolerance) const {
  SbVec3f d = *this - v;
  return d.dot(d) <= tolerance;
}
