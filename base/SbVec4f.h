/*
 * Stores four floats and does componentwise arithmetic on them, w included, so the operators treat
 * a homogeneous point as a plain 4D vector. The compound operators change the object in place, and
 * the binary ones copy an operand and apply the compound form to the copy. Only getReal divides by
 * w.
 */
#pragma once
// 4D vector of floats: homogeneous points.

#include "SbBool.h"

class SbVec3f;

class SbVec4f {
 public:
  SbVec4f() = default;  // components left unset
  SbVec4f(float x, float y, float z, float w) { setValue(x, y, z, w); }
  explicit SbVec4f(const float v[4]) { setValue(v); }

  SbVec4f &setValue(float x, float y, float z, float w) {
    vec[0] = x;
    vec[1] = y;
    vec[2] = z;
    vec[3] = w;
    return *this;
  }
  SbVec4f &setValue(const float v[4]) {
    vec[0] = v[0];
    vec[1] = v[1];
    vec[2] = v[2];
    vec[3] = v[3];
    return *this;
  }
  // Points at the vector's own storage, so it shows later changes and is valid only as long as the
  // vector.
  const float *getValue() const { return vec; }
  void getValue(float &x, float &y, float &z, float &w) const {
    x = vec[0];
    y = vec[1];
    z = vec[2];
    w = vec[3];
  }
  // The 3D point (x/w, y/w, z/w); w is not tested.
  void getReal(SbVec3f &v) const;

  // w takes part: (1, 0, 0, 1) with itself gives 2, so length and equals measure w too.
  float dot(const SbVec4f &v) const {
    return vec[0] * v.vec[0] + vec[1] * v.vec[1] + vec[2] * v.vec[2] + vec[3] * v.vec[3];
  }
  float length() const;
  float normalize();
  void negate() {
    vec[0] = -vec[0];
    vec[1] = -vec[1];
    vec[2] = -vec[2];
    vec[3] = -vec[3];
  }
  // TRUE when the squared distance to v is at most tolerance.
  SbBool equals(const SbVec4f &v, float tolerance) const;

  float &operator[](int i) { return vec[i]; }
  const float &operator[](int i) const { return vec[i]; }

  // A nonzero d leaves the point from getReal as it was, rounding aside: (2, 4, 6, 2) and (1, 2,
  // 3, 1) both give (1, 2, 3).
  SbVec4f &operator*=(float d) {
    vec[0] *= d;
    vec[1] *= d;
    vec[2] *= d;
    vec[3] *= d;
    return *this;
  }
  SbVec4f &operator/=(float d) {
    vec[0] /= d;
    vec[1] /= d;
    vec[2] /= d;
    vec[3] /= d;
    return *this;
  }
  SbVec4f &operator+=(const SbVec4f &v) {
    vec[0] += v.vec[0];
    vec[1] += v.vec[1];
    vec[2] += v.vec[2];
    vec[3] += v.vec[3];
    return *this;
  }
  SbVec4f &operator-=(const SbVec4f &v) {
    vec[0] -= v.vec[0];
    vec[1] -= v.vec[1];
    vec[2] -= v.vec[2];
    vec[3] -= v.vec[3];
    return *this;
  }
  SbVec4f operator-() const { return SbVec4f(-vec[0], -vec[1], -vec[2], -vec[3]); }

  friend SbVec4f operator*(const SbVec4f &v, float d) {
    SbVec4f r(v);
    return r *= d;
  }
  friend SbVec4f operator*(float d, const SbVec4f &v) {
    SbVec4f r(v);
    return r *= d;
  }
  friend SbVec4f operator/(const SbVec4f &v, float d) {
    SbVec4f r(v);
    return r /= d;
  }
  friend SbVec4f operator+(const SbVec4f &a, const SbVec4f &b) {
    SbVec4f r(a);
    return r += b;
  }
  friend SbVec4f operator-(const SbVec4f &a, const SbVec4f &b) {
    SbVec4f r(a);
    return r -= b;
  }
  // Exact and componentwise, so (2, 0, 0, 2) and (1, 0, 0, 1) differ although getReal gives the
  // same point for both.
  friend int operator==(const SbVec4f &a, const SbVec4f &b) {
    return a.vec[0] == b.vec[0] && a.vec[1] == b.vec[1] && a.vec[2] == b.vec[2] && a.vec[3] == b.vec[3];
  }
  friend int operator!=(const SbVec4f &a, const SbVec4f &b) { return !(a == b); }

 private:
  float vec[4];
};
