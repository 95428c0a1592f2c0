/*
 * Gives the four-component vector its divide by w and its length-based operations, in which w
 * counts as an ordinary fourth component.
 */
#include "SbVec4f.h"

#include <cmath>

#include "SbVec3f.h"

void SbVec4f::getReal(SbVec3f &v) const { v.setValue(vec[0] / vec[3], vec[1] / vec[3], vec[2] / vec[3]); }

float SbVec4f::length() const {
  float s = vec[0] * vec[0] + vec[1] * vec[1] + vec[2] * vec[2] + vec[3] * vec[3];
  return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

float SbVec4f::normalize() {
  float l = length();
  // Zero is caught first, since 1.0 / l would be infinite and turn zero components into NaN.
  if (l == 0.0f) {
    vec[0] = vec[1] = vec[2] = vec[3] = 0.0f;
    return 0.0f;
  }
  float k = static_cast<float>(1.0 / l);
  *this *= k;
  return l;
}

SbBool SbVec4f::equals(const SbVec4f &v, float tolerance) const {
  SbVec4f d = *this - v;
  return d.dot(d) <= tolerance;
}
