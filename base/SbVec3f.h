#pragma once
// 3D vector of floats: points, directions, normals.

#include "SbBool.h"

class SbPlane;

class SbVec3f {
 public:
  SbVec3f() = default;  // components left unset
  SbVec3f(float x, float y, float z) {
    vec[0] = x;
    vec[1] = y;
    vec[2] = z;
  }
  explicit SbVec3f(const float v[3]) {
    vec[0] = v[0];
    vec[1] = v[1];
    vec[2] = v[2];
  }
  // The point the three planes share; (0, 0, 0) when they have none or
  // no single one (the determinant of their normals within 1e-6 of 0).
  SbVec3f(const SbPlane &p0, const SbPlane &p1, const SbPlane &p2);

  SbVec3f &setValue(float x, float y, float z) {
    vec[0] = x;
    vec[1] = y;
    vec[2] = z;
    return *this;
  }
  SbVec3f &setValue(const float v[3]) {
    vec[0] = v[0];
    vec[1] = v[1];
    vec[2] = v[2];
    return *this;
  }
  // P * b[0] + Q * b[1] + R * b[2], the first two terms summed first.
  SbVec3f &setValue(const SbVec3f &barycentric, const SbVec3f &P, const SbVec3f &Q, const SbVec3f &R);
  const float *getValue() const { return vec; }
  void getValue(float &x, float &y, float &z) const {
    x = vec[0];
    y = vec[1];
    z = vec[2];
  }

  SbVec3f cross(const SbVec3f &v) const {
    return SbVec3f(vec[1] * v.vec[2] - vec[2] * v.vec[1], vec[2] * v.vec[0] - vec[0] * v.vec[2],
                   vec[0] * v.vec[1] - vec[1] * v.vec[0]);
  }
  float dot(const SbVec3f &v) const { return vec[0] * v.vec[0] + vec[1] * v.vec[1] + vec[2] * v.vec[2]; }
  // The signed unit axis nearest in direction; ties go to the earlier of
  // +x, -x, +y, -y, +z, -z.
  SbVec3f getClosestAxis() const;
  // Squares summed in single precision, root in double, rounded to float.
  float length() const;
  // Scales to unit length and returns the former length; a vector whose
  // length is 0 (also by underflow) becomes exactly zero and 0 is returned.
  float normalize();
  void negate() {
    vec[0] = -vec[0];
    vec[1] = -vec[1];
    vec[2] = -vec[2];
  }
  // TRUE when the squared distance to v is at most tolerance.
  SbBool equals(const SbVec3f &v, float tolerance) const;

  float &operator[](int i) { return vec[i]; }
  const float &operator[](int i) const { return vec[i]; }

  SbVec3f &operator*=(float d) {
    vec[0] *= d;
    vec[1] *= d;
    vec[2] *= d;
    return *this;
  }
  SbVec3f &operator/=(float d) {
    vec[0] /= d;
    vec[1] /= d;
    vec[2] /= d;
    return *this;
  }
  SbVec3f &operator+=(const SbVec3f &v) {
    vec[0] += v.vec[0];
    vec[1] += v.vec[1];
    vec[2] += v.vec[2];
    return *this;
  }
  SbVec3f &operator-=(const SbVec3f &v) {
    vec[0] -= v.vec[0];
    vec[1] -= v.vec[1];
    vec[2] -= v.vec[2];
    return *this;
  }
  SbVec3f operator-() const { return SbVec3f(-vec[0], -vec[1], -vec[2]); }

  friend SbVec3f operator*(const SbVec3f &v, float d) { return SbVec3f(v.vec[0] * d, v.vec[1] * d, v.vec[2] * d); }
  friend SbVec3f operator*(float d, const SbVec3f &v) { return SbVec3f(v.vec[0] * d, v.vec[1] * d, v.vec[2] * d); }
  friend SbVec3f operator/(const SbVec3f &v, float d) { return SbVec3f(v.vec[0] / d, v.vec[1] / d, v.vec[2] / d); }
  friend SbVec3f operator+(const SbVec3f &a, const SbVec3f &b) {
    return SbVec3f(a.vec[0] + b.vec[0], a.vec[1] + b.vec[1], a.vec[2] + b.vec[2]);
  }
  friend SbVec3f operator-(const SbVec3f &a, const SbVec3f &b) {
    return SbVec3f(a.vec[0] - b.vec[0], a.vec[1] - b.vec[1], a.vec[2] - b.vec[2]);
  }
  friend int operator==(const SbVec3f &a, const SbVec3f &b) {
    return a.vec[0] == b.vec[0] && a.vec[1] == b.vec[1] && a.vec[2] == b.vec[2];
  }
  friend int operator!=(const SbVec3f &a, const SbVec3f &b) { return !(a == b); }

 protected:
  float vec[3];
};
