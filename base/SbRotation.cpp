/*
 * Stores a rotation as a quaternion, x, y, z in quat[0] to quat[2] and w in quat[3], and converts
 * it to and from matrices, axis and angle, and pairs of directions. The conversions and multVec()
 * rely on unit length, which the four-number setValue() restores through normalize(); the other
 * setters compute unit values directly. Matrices follow the row-vector convention of SbMatrix, so
 * products apply the left operand first.
 */
#include "SbRotation.h"

#include <cmath>

#include "SbMatrix.h"
#include "SbVec4f.h"

SbRotation &SbRotation::setValue(float x, float y, float z, float w) {
  quat[0] = x;
  quat[1] = y;
  quat[2] = z;
  quat[3] = w;
  normalize();
  return *this;
}

// Expects a pure rotation in the upper 3x3 part, as nothing is normalized afterwards. It first
// derives a component that is well away from zero, since the other three are divided by it: w when
// the trace exceeds the largest diagonal value, else the one of that diagonal. The identity has
// trace 3, so w = sqrt(3 + 1) / 2 = 1; a half turn about x has diagonal 1, -1, -1 and trace -1, so
// i = 0 and q = sqrt(4) / 2 = 1.
SbRotation &SbRotation::setValue(const SbMatrix &m) {
  int i;
  if (m[0][0] > m[1][1])
    i = (m[0][0] > m[2][2]) ? 0 : 2;
  else
    i = (m[1][1] > m[2][2]) ? 1 : 2;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > m[i][i]) {
    const float w = static_cast<float>(std::sqrt(static_cast<double>(trace + m[3][3])) / 2.0);
    const float w4 = 4.0f * w;
    quat[3] = w;
    quat[0] = (m[1][2] - m[2][1]) / w4;
    quat[1] = (m[2][0] - m[0][2]) / w4;
    quat[2] = (m[0][1] - m[1][0]) / w4;
  } else {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float q = static_cast<float>(std::sqrt(static_cast<double>(m[i][i] - m[j][j] - m[k][k] + m[3][3])) / 2.0);
    const float q4 = 4.0f * q;
    quat[i] = q;
    quat[j] = (m[i][j] + m[j][i]) / q4;
    quat[k] = (m[i][k] + m[k][i]) / q4;
    quat[3] = (m[j][k] - m[k][j]) / q4;
  }
  return *this;
}

SbRotation &SbRotation::setValue(const SbVec3f &axis, float radians) {
  SbVec3f a = axis;
  a.normalize();
  // A quaternion holds the half angle: 90 degrees about z gives (0, 0, 0.7071, 0.7071).
  const double half = radians / 2.0;
  const float s = static_cast<float>(std::sin(half));
  quat[0] = a[0] * s;
  quat[1] = a[1] * s;
  quat[2] = a[2] * s;
  quat[3] = static_cast<float>(std::cos(half));
  return *this;
}

SbRotation &SbRotation::setValue(const SbVec3f &rotateFrom, const SbVec3f &rotateTo) {
  SbVec3f from = rotateFrom, to = rotateTo;
  from.normalize();
  to.normalize();
  const float d = from.dot(to);
  // Nearly parallel directions have a cross product too short to give a reliable axis, so they
  // yield the identity.
  if (d > 0.99999f) {
    quat[0] = quat[1] = quat[2] = 0.0f;
    quat[3] = 1.0f;
  } else if (d < -0.99999f) {
    // Opposite directions allow any perpendicular axis. The cross product with x vanishes when
    // from lies along x, hence the second try with y; w = 0 makes it a half turn.
    SbVec3f axis = from.cross(SbVec3f(1, 0, 0));
    if (axis.length() < 1e-5f) axis = from.cross(SbVec3f(0, 1, 0));
    axis.normalize();
    setValue(axis[0], axis[1], axis[2], 0.0f);
  } else {
    SbVec3f axis = rotateFrom.cross(rotateTo);
    axis.normalize();
    // Half-angle formulas give sine and cosine from d without calling acos(): for perpendicular
    // directions d = 0, and both are sqrt(0.5) = 0.7071.
    axis *= static_cast<float>(std::sqrt((1.0 - d) * 0.5));
    quat[0] = axis[0];
    quat[1] = axis[1];
    quat[2] = axis[2];
    quat[3] = static_cast<float>(std::sqrt((1.0 + d) * 0.5));
  }
  return *this;
}

void SbRotation::getValue(SbVec3f &axis, float &radians) const {
  SbVec3f v(quat[0], quat[1], quat[2]);
  const float l = v.length();
  // The vector part has the length of the sine of the half angle; near zero it no longer defines
  // an axis, so z and angle 0 stand in.
  if (l > 1e-5f) {
    axis = v * static_cast<float>(1.0 / l);
    radians = static_cast<float>(2.0 * std::acos(static_cast<double>(quat[3])));
  } else {
    axis.setValue(0, 0, 1);
    radians = 0.0f;
  }
}

void SbRotation::getValue(SbMatrix &m) const {
  const float x = quat[0], y = quat[1], z = quat[2], w = quat[3];
  auto one_minus_2 = [](float v) { return static_cast<float>(1.0 - 2.0 * v); };
  auto twice = [](float v) { return static_cast<float>(2.0 * v); };
  m[0][0] = one_minus_2(y * y + z * z);
  m[0][1] = twice(x * y + z * w);
  m[0][2] = twice(z * x - y * w);
  m[0][3] = 0.0f;
  m[1][0] = twice(x * y - z * w);
  m[1][1] = one_minus_2(z * z + x * x);
  m[1][2] = twice(y * z + x * w);
  m[1][3] = 0.0f;
  m[2][0] = twice(z * x + y * w);
  m[2][1] = twice(y * z - x * w);
  m[2][2] = one_minus_2(y * y + x * x);
  m[2][3] = 0.0f;
  m[3][0] = m[3][1] = m[3][2] = 0.0f;
  m[3][3] = 1.0f;
}

// Conjugate divided by norm(), which is the squared length, as normalize() takes its root. At unit
// length only the signs of x, y and z change.
SbRotation &SbRotation::invert() {
  const float k = static_cast<float>(1.0 / norm());
  quat[0] = -quat[0] * k;
  quat[1] = -quat[1] * k;
  quat[2] = -quat[2] * k;
  quat[3] = quat[3] * k;
  return *this;
}

SbRotation &SbRotation::operator*=(const SbRotation &q) {
  const float *a = quat;  // applied first
  const float *b = q.quat;
  // All four results are computed before setValue() writes quat, because a points into it and q
  // may be this same object.
  const float rx = b[3] * a[0] + b[0] * a[3] + b[1] * a[2] - b[2] * a[1];
  const float ry = b[3] * a[1] + b[1] * a[3] + b[2] * a[0] - b[0] * a[2];
  const float rz = b[3] * a[2] + b[2] * a[3] + b[0] * a[1] - b[1] * a[0];
  const float rw = b[3] * a[3] - b[0] * a[0] - b[1] * a[1] - b[2] * a[2];
  return setValue(rx, ry, rz, rw);
}

SbBool SbRotation::equals(const SbRotation &r, float tolerance) const {
  return SbVec4f(quat).equals(SbVec4f(r.quat), tolerance);
}

void SbRotation::multVec(const SbVec3f &src, SbVec3f &dst) const {
  SbMatrix m;
  getValue(m);
  m.multVecMatrix(src, dst);
}

// Goes through axis and angle, so 90 degrees scaled by 0.5 becomes 45 about the same axis.
void SbRotation::scaleAngle(float scaleFactor) {
  SbVec3f axis;
  float radians;
  getValue(axis, radians);
  setValue(axis, radians * scaleFactor);
}

SbRotation SbRotation::slerp(const SbRotation &rot0, const SbRotation &rot1, float t) {
  const float *q0 = rot0.quat;
  float q1[4] = {rot1.quat[0], rot1.quat[1], rot1.quat[2], rot1.quat[3]};
  double c = q0[0] * q1[0] + q0[1] * q1[1] + q0[2] * q1[2] + q0[3] * q1[3];
  // q and -q are the same rotation; flipping q1 makes the interpolation take the shorter way.
  if (c < 0.0) {
    c = -c;
    for (float &v : q1) v = -v;
  }
  double w0, w1;
  // When the two nearly coincide, sinOmega approaches 0 and the division breaks down, so linear
  // weights take over.
  if (1.0 - c > 1e-5) {
    const double omega = std::acos(c);
    const double sinOmega = std::sin(omega);
    w0 = std::sin((1.0 - t) * omega) / sinOmega;
    w1 = std::sin(t * omega) / sinOmega;
  } else {
    w0 = 1.0 - t;
    w1 = t;
  }
  SbRotation r;
  for (int i = 0; i < 4; i++) r.quat[i] = static_cast<float>(w0 * q0[i] + w1 * q1[i]);
  return r;
}

void SbRotation::normalize() {
  const float k = static_cast<float>(1.0 / std::sqrt(static_cast<double>(norm())));
  quat[0] *= k;
  quat[1] *= k;
  quat[2] *= k;
  quat[3] *= k;
}
