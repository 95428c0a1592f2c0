/*
 * Checks the quaternion class SbRotation against fixed expected components, vectors and matrices.
 * Quaternions are listed as x, y, z, w, with w the cosine of half the angle. Some checks use a
 * tolerance and others demand exact floats, so rounding changes in the class can fail them. Three
 * tests copy raw floats over a rotation to get values that bypass its setters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "SbMatrix.h"
#include "SbRotation.h"

namespace {

const float kPi = 3.14159265f;

// The signs count: q and -q turn vectors alike, yet they differ here. A tol of 0 demands equal
// floats.
void expectQuat(const SbRotation &r, float x, float y, float z, float w, float tol = 1e-6f) {
  const float *q = r.getValue();
  EXPECT_NEAR(q[0], x, tol);
  EXPECT_NEAR(q[1], y, tol);
  EXPECT_NEAR(q[2], z, tol);
  EXPECT_NEAR(q[3], w, tol);
}

}  // namespace

TEST(SbRotationTest, CompositionAppliesLeftFirst) {
  SbRotation aboutZ(SbVec3f(0, 0, 1), kPi / 2), aboutX(SbVec3f(1, 0, 0), kPi / 2);
  SbVec3f out;
  (aboutZ * aboutX).multVec(SbVec3f(1, 0, 0), out);
  // aboutZ takes x to y, then aboutX takes y to z. The reverse order would end at (0, 1, 0).
  EXPECT_TRUE(out.equals(SbVec3f(0, 0, 1), 1e-12f));
  SbRotation r = aboutZ;
  r *= aboutX;
  EXPECT_TRUE(r == aboutZ * aboutX);
  // The matrix of q1 * q2 is the product of the matrices.
  SbMatrix m1, m2, m12;
  aboutZ.getValue(m1);
  aboutX.getValue(m2);
  (aboutZ * aboutX).getValue(m12);
  EXPECT_TRUE(m12.equals(m1 * m2, 1e-6f));
}

// Opposite vectors give a half turn, so w is 0 and the axis is a perpendicular one. Lengths 2 and
// 3 do not matter: a quarter turn has sine and cosine of 45 degrees, both sqrt(0.5). A zero vector
// leaves a non-unit result.
TEST(SbRotationTest, FromTwoVectors) {
  struct Case {
    SbVec3f from, to;
    float x, y, z, w;
  } cases[] = {
      {SbVec3f(1, 0, 0), SbVec3f(1, 0, 0), 0, 0, 0, 1},
      {SbVec3f(1, 0, 0), SbVec3f(-1, 0, 0), 0, 0, 1, 0},
      {SbVec3f(0, 1, 0), SbVec3f(0, -1, 0), 0, 0, -1, 0},
      {SbVec3f(2, 0, 0), SbVec3f(0, 3, 0), 0, 0, std::sqrt(0.5f), std::sqrt(0.5f)},
      {SbVec3f(0, 0, 0), SbVec3f(0, 3, 0), 0, 0, 0, std::sqrt(0.5f)},
  };
  for (const auto &c : cases) {
    SbRotation r;
    r.setValue(c.from, c.to);
    expectQuat(r, c.x, c.y, c.z, c.w);
  }
  SbRotation exact(SbVec3f(1, 0, 0), SbVec3f(-1, 0, 0));
  EXPECT_TRUE(exact == SbRotation(0, 0, 1, 0));
  // A general pair: the rotation turns one direction into the other.
  SbVec3f f(1, 2, 3), t(-2, 0.5f, 1), out;
  SbRotation(f, t).multVec(f, out);
  // The rotation keeps the length of f, sqrt(14), so both vectors are normalised before comparing.
  out.normalize();
  t.normalize();
  EXPECT_TRUE(out.equals(t, 1e-10f));
}

TEST(SbRotationTest, AxisAngle) {
  SbVec3f axis;
  float angle;
  // Both signs of w mean no turn; the axis is then arbitrary, and z with angle 0 is the fixed
  // answer.
  for (const SbRotation &r : {SbRotation(0, 0, 0, 1), SbRotation(0, 0, 0, -1)}) {
    r.getValue(axis, angle);
    EXPECT_TRUE(axis == SbVec3f(0, 0, 1));
    EXPECT_EQ(angle, 0.0f);
  }
  SbRotation r;
  r.setValue(SbVec3f(0, 0, 2), kPi);
  expectQuat(r, 0, 0, 1, static_cast<float>(std::cos(static_cast<double>(kPi) / 2.0)), 0.0f);
  r.setValue(SbVec3f(0, 0, 0), 1.0f);
  expectQuat(r, 0, 0, 0, static_cast<float>(std::cos(0.5)), 0.0f);
  r.setValue(SbVec3f(1, 1, 0), 0.8f);
  r.getValue(axis, angle);
  EXPECT_TRUE(axis.equals(SbVec3f(std::sqrt(0.5f), std::sqrt(0.5f), 0), 1e-12f));
  EXPECT_NEAR(angle, 0.8f, 1e-6f);
  r.scaleAngle(0.5f);
  r.getValue(axis, angle);
  EXPECT_NEAR(angle, 0.4f, 1e-6f);
}

TEST(SbRotationTest, MatrixConversions) {
  SbMatrix s;
  s.setScale(2);
  SbRotation r;
  r.setValue(s);
  // The diagonal 2, 2, 2, 1 sums to 7 and w is half its root; the scale is not removed.
  expectQuat(r, 0, 0, 0, std::sqrt(7.0f) / 2, 1e-6f);
  // Round trips for rotations in every branch of the matrix conversion.
  const SbRotation cases[] = {
      SbRotation(SbVec3f(1, 0, 0), 3.0f), SbRotation(SbVec3f(0, 1, 0), 3.0f),        SbRotation(SbVec3f(0, 0, 1), 3.0f),
      SbRotation(SbVec3f(1, 2, 3), 0.5f), SbRotation(SbVec3f(-1, 0.2f, 0.1f), 2.5f),
  };
  for (const SbRotation &q : cases) {
    SbMatrix m;
    q.getValue(m);
    SbRotation back(m);
    // The matrix is the same for q and -q, so the sign is aligned before comparing components.
    if (back.getValue()[3] * q.getValue()[3] < 0)
      back = SbRotation(-back.getValue()[0], -back.getValue()[1], -back.getValue()[2], -back.getValue()[3]);
    EXPECT_TRUE(back.equals(q, 1e-10f));
  }
}

TEST(SbRotationTest, InvertAndNormalize) {
  SbRotation r(0, 0, 0, 1);
  float raw[4] = {0, 0, 0, 2};
  // The four-float constructor would normalise this to w = 1. Inverting divides by the squared
  // length: 2 / 4 = 0.5.
  std::memcpy(&r, raw, sizeof(raw));  // a non-unit quaternion
  r.invert();
  expectQuat(r, 0, 0, 0, 0.5f, 0.0f);
  SbRotation q(1, 2, 3, 4);  // normalised on setting
  EXPECT_NEAR(q.norm(), 1.0f, 1e-6f);
  SbRotation qi = q.inverse();
  expectQuat(q * qi, 0, 0, 0, 1, 1e-6f);
}

TEST(SbRotationTest, EqualsIsPerComponent) {
  SbRotation q(SbVec3f(0, 1, 0), 1.0f);
  const float *v = q.getValue();
  SbRotation neg;
  float raw[4] = {-v[0], -v[1], -v[2], -v[3]};
  std::memcpy(&neg, raw, sizeof(raw));
  EXPECT_FALSE(q.equals(neg, 0.1f));
  EXPECT_TRUE(q.equals(q, 0.0f));
}

TEST(SbRotationTest, Slerp) {
  SbRotation a(0, 0, 0, 1), b;
  float raw[4] = {0, 0, 0, -1};
  std::memcpy(&b, raw, sizeof(raw));
  // b is the identity with its sign flipped; a plain blend halfway would be zero.
  SbRotation m = SbRotation::slerp(a, b, 0.5f);
  EXPECT_TRUE(m == SbRotation(0, 0, 0, 1));

  SbRotation q(SbVec3f(1, 2, 3), 0.7f);
  for (float t : {0.0f, 0.3f, 1.0f}) EXPECT_TRUE(SbRotation::slerp(q, q, t).equals(q, 1e-12f));

  SbRotation z0(SbVec3f(0, 0, 1), 0.0f), z1(SbVec3f(0, 0, 1), 2.0f);
  SbRotation half = SbRotation::slerp(z0, z1, 0.5f);
  EXPECT_TRUE(half.equals(SbRotation(SbVec3f(0, 0, 1), 1.0f), 1e-12f));
  SbRotation quarter = SbRotation::slerp(z0, z1, 0.25f);
  EXPECT_TRUE(quarter.equals(SbRotation(SbVec3f(0, 0, 1), 0.5f), 1e-12f));
}
