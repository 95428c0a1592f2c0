#pragma once
// 2D vector of signed 16-bit integers: pixel positions and window sizes.

#include "SbBool.h"

class SbVec2s {
 public:
  SbVec2s() = default;  // components left unset
  SbVec2s(short x, short y) {
    vec[0] = x;
    vec[1] = y;
  }
  explicit SbVec2s(const short v[2]) {
    vec[0] = v[0];
    vec[1] = v[1];
  }

  SbVec2s &setValue(short x, short y) {
    vec[0] = x;
    vec[1] = y;
    return *this;
  }
  SbVec2s &setValue(const short v[2]) {
    vec[0] = v[0];
    vec[1] = v[1];
    return *this;
  }
  const short *getValue() const { return vec; }
  void getValue(short &x, short &y) const {
    x = vec[0];
    y = vec[1];
  }

  // Sum of the two products as a 32-bit integer.
  int dot(const SbVec2s &v) const { return int(vec[0]) * v.vec[0] + int(vec[1]) * v.vec[1]; }
  void negate();

  short &operator[](int i) { return vec[i]; }
  const short &operator[](int i) const { return vec[i]; }

  // Integer products, stored back as 16 bits (wrapping).
  SbVec2s &operator*=(int d);
  // Each component times d in double precision, truncated toward zero and
  // stored as 16 bits.
  SbVec2s &operator*=(double d);
  // Signed division truncating toward zero. Dividing by 0 leaves the vector
  // unchanged.
  SbVec2s &operator/=(int d);
  SbVec2s &operator+=(const SbVec2s &v);
  SbVec2s &operator-=(const SbVec2s &v);
  SbVec2s operator-() const;

  friend SbVec2s operator*(const SbVec2s &v, int d) {
    SbVec2s r(v);
    return r *= d;
  }
  friend SbVec2s operator*(int d, const SbVec2s &v) {
    SbVec2s r(v);
    return r *= d;
  }
  friend SbVec2s operator*(const SbVec2s &v, double d) {
    SbVec2s r(v);
    return r *= d;
  }
  friend SbVec2s operator*(double d, const SbVec2s &v) {
    SbVec2s r(v);
    return r *= d;
  }
  friend SbVec2s operator/(const SbVec2s &v, int d) {
    SbVec2s r(v);
    return r /= d;
  }
  friend SbVec2s operator+(const SbVec2s &a, const SbVec2s &b) {
    SbVec2s r(a);
    return r += b;
  }
  friend SbVec2s operator-(const SbVec2s &a, const SbVec2s &b) {
    SbVec2s r(a);
    return r -= b;
  }
  friend int operator==(const SbVec2s &a, const SbVec2s &b) { return a.vec[0] == b.vec[0] && a.vec[1] == b.vec[1]; }
  friend int operator!=(const SbVec2s &a, const SbVec2s &b) { return !(a == b); }

 private:
  short vec[2];
};
