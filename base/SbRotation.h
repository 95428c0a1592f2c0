#pragma once
// Orientation as a quaternion (x, y, z, w): a rotation by angle a about the
// unit axis u is (u * sin(a/2), cos(a/2)). The identity is (0, 0, 0, 1).

#include "SbBool.h"
#include "SbVec3f.h"

class SbMatrix;

class SbRotation {
 public:
  SbRotation() = default;  // values left unset
  SbRotation(float x, float y, float z, float w) { setValue(x, y, z, w); }
  explicit SbRotation(const float q[4]) { setValue(q); }
  explicit SbRotation(const SbMatrix &m) { setValue(m); }
  SbRotation(const SbVec3f &axis, float radians) { setValue(axis, radians); }
  SbRotation(const SbVec3f &rotateFrom, const SbVec3f &rotateTo) { setValue(rotateFrom, rotateTo); }

  static SbRotation identity() {
    SbRotation r;
    r.quat[0] = r.quat[1] = r.quat[2] = 0.0f;
    r.quat[3] = 1.0f;
    return r;
  }

  // Copies, then normalises.
  SbRotation &setValue(float x, float y, float z, float w);
  SbRotation &setValue(const float q[4]) { return setValue(q[0], q[1], q[2], q[3]); }
  // The rotation of a rotation matrix (not normalised).
  SbRotation &setValue(const SbMatrix &m);
  // Rotation about the axis (normalised first) by the angle in radians.
  SbRotation &setValue(const SbVec3f &axis, float radians);
  // The shortest rotation turning the first direction into the second.
  SbRotation &setValue(const SbVec3f &rotateFrom, const SbVec3f &rotateTo);

  const float *getValue() const { return quat; }
  void getValue(float &x, float &y, float &z, float &w) const {
    x = quat[0];
    y = quat[1];
    z = quat[2];
    w = quat[3];
  }
  void getValue(SbVec3f &axis, float &radians) const;
  void getValue(SbMatrix &m) const;

  SbRotation &invert();
  SbRotation inverse() const {
    SbRotation r(*this);
    return r.invert();
  }

  // This followed by q (this applied first); normalised.
  SbRotation &operator*=(const SbRotation &q);
  friend SbRotation operator*(const SbRotation &q1, const SbRotation &q2) {
    SbRotation r(q1);
    return r *= q2;
  }
  friend int operator==(const SbRotation &a, const SbRotation &b) {
    return a.quat[0] == b.quat[0] && a.quat[1] == b.quat[1] && a.quat[2] == b.quat[2] && a.quat[3] == b.quat[3];
  }
  friend int operator!=(const SbRotation &a, const SbRotation &b) { return !(a == b); }
  // TRUE when the squared 4D distance is at most tolerance.
  SbBool equals(const SbRotation &r, float tolerance) const;

  void multVec(const SbVec3f &src, SbVec3f &dst) const;
  void scaleAngle(float scaleFactor);
  static SbRotation slerp(const SbRotation &rot0, const SbRotation &rot1, float t);

  float norm() const { return quat[0] * quat[0] + quat[1] * quat[1] + quat[2] * quat[2] + quat[3] * quat[3]; }
  void normalize();

 private:
  float quat[4];
};
