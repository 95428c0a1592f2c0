/*
 * Computes length, normalisation and tolerance comparison for 2D float vectors; normalize builds
 * on length, equals on dot.
 */
#include "SbVec2f.h"

#include <cmath>

float SbVec2f::length() const {
  float s = vec[0] * vec[0] + vec[1] * vec[1];
  return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

float SbVec2f::normalize() {
  float l = length();
  // Zero is caught before the division, where 1.0 / l would be infinite.
  if (l == 0.0f) {
    vec[0] = vec[1] = 0.0f;
    return 0.0f;
  }
  float k = static_cast<float>(1.0 / l);
  vec[0] *= k;
  vec[1] *= k;
  return l;
}

SbBool SbVec2f::equals(const SbVec2f &v, float tolerance) const {
  SbVec2f d = *this - v;
  return d.dot(d) <= tolerance;
}
