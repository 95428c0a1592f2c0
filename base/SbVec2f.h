#pragma once
// 2D vector of floats: normalised screen positions, texture coordinates.

#include "SbBool.h"

class SbVec2f {
 public:
  SbVec2f() = default;  // components left unset
  SbVec2f(float x, float y) {
    vec[0] = x;
    vec[1] = y;
  }
  explicit SbVec2f(const float v[2]) {
    vec[0] = v[0];
    vec[1] = v[1];
  }

  SbVec2f &setValue(float x, float y) {
    vec[0] = x;
    vec[1] = y;
    return *this;
  }
  SbVec2f &setValue(const float v[2]) {
    vec[0] = v[0];
    vec[1] = v[1];
    return *this;
  }
  const float *getValue() const { return vec; }
  void getValue(float &x, float &y) const {
    x = vec[0];
    y = vec[1];
  }

  float dot(const SbVec2f &v) const { return vec[0] * v.vec[0] + vec[1] * v.vec[1]; }
  // Squares summed in single precision, root in double, rounded to float.
  float length() const;
  // Scales to unit length and returns the former length; a vector whose
  // length is 0 (also by underflow) becomes exactly zero and 0 is returned.
  float normalize();
  void negate() {
    vec[0] = -vec[0];
    vec[1] = -vec[1];
  }
  // TRUE when the squared distance to v is at most tolerance.
  SbBool equals(const SbVec2f &v, float tolerance) const;

  float &operator[](int i) { return vec[i]; }
  const float &operator[](int i) const { return vec[i]; }

  SbVec2f &operator*=(float d) {
    vec[0] *= d;
    vec[1] *= d;
    return *this;
  }
  SbVec2f &operator/=(float d) {
    vec[0] /= d;
    vec[1] /= d;
    return *this;
  }
  SbVec2f &operator+=(const SbVec2f &v) {
    vec[0] += v.vec[0];
    vec[1] += v.vec[1];
    return *this;
  }
  SbVec2f &operator-=(const SbVec2f &v) {
    vec[0] -= v.vec[0];
    vec[1] -= v.vec[1];
    return *this;
  }
  SbVec2f operator-() const { return SbVec2f(-vec[0], -vec[1]); }

  friend SbVec2f operator*(const SbVec2f &v, float d) { return SbVec2f(v.vec[0] * d, v.vec[1] * d); }
  friend SbVec2f operator*(float d, const SbVec2f &v) { return SbVec2f(v.vec[0] * d, v.vec[1] * d); }
  friend SbVec2f operator/(const SbVec2f &v, float d) { return SbVec2f(v.vec[0] / d, v.vec[1] / d); }
  friend SbVec2f operator+(const SbVec2f &a, const SbVec2f &b) {
    return SbVec2f(a.vec[0] + b.vec[0], a.vec[1] + b.vec[1]);
  }
  friend SbVec2f operator-(const SbVec2f &a, const SbVec2f &b) {
    return SbVec2f(a.vec[0] - b.vec[0], a.vec[1] - b.vec[1]);
  }
  friend int operator==(const SbVec2f &a, const SbVec2f &b) { return a.vec[0] == b.vec[0] && a.vec[1] == b.vec[1]; }
  friend int operator!=(const SbVec2f &a, const SbVec2f &b) { return !(a == b); }

 private:
  float vec[2];
};
