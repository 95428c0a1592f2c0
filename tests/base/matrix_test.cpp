/*
 * Checks the 4x4 matrix: building and splitting transforms, products, inverses, determinants and
 * the identity test. Points are row vectors, so the translation sits in row 3 and in a product the
 * left factor acts first. Small cases are compared with hand-computed numbers and factorizations
 * by multiplying the parts back together. Where the exact bits matter, a test computes its own
 * reference in a fixed order of float operations and compares memory, because == fails on NaN and
 * cannot tell the two zeros apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "SbLine.h"
#include "SbMatrix.h"
#include "SbRotation.h"

namespace {

// Builds a diagonal matrix, whose determinant, inverse and factors can be read off directly.
SbMatrix diag(float a, float b, float c, float d) { return SbMatrix(a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d); }

// One infinity or NaN anywhere is enough to fail.
bool allFinite(const SbMatrix &m) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (!std::isfinite(m[i][j])) return false;
  return true;
}

}  // namespace

TEST(SbMatrixTest, SetTransformGetTransformRoundTrip) {
  SbMatrix m;
  m.setTransform(SbVec3f(1, 2, 3), SbRotation::identity(), SbVec3f(2, 2, 2), SbRotation::identity(), SbVec3f(0, 0, 0));
  // The scale stands on the diagonal and the translation in the last row, which fixes the storage
  // order for the tests below.
  EXPECT_TRUE(m == SbMatrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1));

  SbVec3f t, s;
  SbRotation r, so;
  m.getTransform(t, r, s, so, SbVec3f(0, 0, 0));
  EXPECT_TRUE(t == SbVec3f(1, 2, 3));
  EXPECT_TRUE(s == SbVec3f(2, 2, 2));
  EXPECT_TRUE(r.equals(SbRotation::identity(), 1e-12f));
  EXPECT_TRUE(so.equals(SbRotation::identity(), 1e-12f));
}

TEST(SbMatrixTest, GeneralTransformRoundTripsThroughMatrix) {
  const SbVec3f t(-4, 0.5f, 7), s(1.5f, 0.5f, 3), c(1, -2, 0.25f);
  const SbRotation r(SbVec3f(1, 2, 3), 0.7f), so(SbVec3f(-1, 0.5f, 2), 1.1f);
  SbMatrix m;
  m.setTransform(t, r, s, so, c);

  // The composition order: -center, so^-1, scale, so, r, +center, +t.
  SbVec3f p(0.3f, -0.8f, 2.0f), q, want;
  m.multVecMatrix(p, q);
  SbVec3f x = p - c, y;
  // invert changes its object, so it works on a copy; the rotation itself is needed again two
  // steps later.
  SbRotation(so).invert().multVec(x, y);
  y.setValue(y[0] * s[0], y[1] * s[1], y[2] * s[2]);
  so.multVec(y, x);
  r.multVec(x, y);
  want = y + c + t;
  // The tolerance applies to the squared distance, so 1e-9 allows about 3e-5, enough for the
  // rounding of two different routes.
  EXPECT_TRUE(q.equals(want, 1e-9f));

  SbVec3f t2, s2;
  SbRotation r2, so2;
  m.getTransform(t2, r2, s2, so2, c);
  SbMatrix back;
  // A rotation and scale can be split in several equally valid ways, so the rebuilt matrix is
  // compared and not the single parts. The translation is unique for a given center and is
  // compared directly.
  back.setTransform(t2, r2, s2, so2, c);
  EXPECT_TRUE(back.equals(m, 1e-5f));
  EXPECT_TRUE(t2.equals(t, 1e-9f));
}

TEST(SbMatrixTest, UnitScaleIgnoresScaleOrientation) {
  SbMatrix a, b;
  a.setTransform(SbVec3f(1, 0, 0), SbRotation(SbVec3f(0, 0, 1), 1), SbVec3f(1, 1, 1),
                 SbRotation(SbVec3f(1, 0, 0), 0.5f), SbVec3f(0, 0, 0));
  b.setTransform(SbVec3f(1, 0, 0), SbRotation(SbVec3f(0, 0, 1), 1), SbVec3f(1, 1, 1));
  // With unit scale the scale orientation and its inverse cancel, but multiplying them out could
  // leave rounding errors. Exact equality holds only if they drop out altogether.
  EXPECT_TRUE(a == b);
}

TEST(SbMatrixTest, FactorMirrorAndSingular) {
  SbMatrix r, u, proj;
  SbVec3f s, t;
  ASSERT_TRUE(diag(-1, 1, 1, 1).factor(r, s, u, t, proj));
  // The rotation factor u cannot hold a mirror, so the sign goes into the scale, and into all
  // three values at once. Here the scale is (-1, -1, -1) and u is diag(1, -1, -1), a half turn
  // about x.
  EXPECT_LT(s[0], 0.0f);
  EXPECT_LT(s[1], 0.0f);
  EXPECT_LT(s[2], 0.0f);
  EXPECT_TRUE(proj == SbMatrix::identity());
  // r * diag(s) * r^T * u gives back the upper 3x3 part.
  SbMatrix back = r * diag(s[0], s[1], s[2], 1) * r.transpose() * u;
  EXPECT_TRUE(back.equals(diag(-1, 1, 1, 1), 1e-6f));

  // A zero row makes the 3x3 part singular: factor must return FALSE but still deliver the
  // translation.
  SbMatrix z = diag(0, 1, 1, 1);
  z[3][0] = 5;
  z[3][1] = 6;
  z[3][2] = 7;
  // Clears the output, so that the check below can only pass on values written by the next call.
  t.setValue(0, 0, 0);
  EXPECT_FALSE(z.factor(r, s, u, t, proj));
  EXPECT_TRUE(t == SbVec3f(5, 6, 7));
}

TEST(SbMatrixTest, FactorOfRotatedNonUniformScale) {
  SbMatrix m;
  m.setTransform(SbVec3f(0, 0, 0), SbRotation(SbVec3f(0, 1, 1), 0.4f), SbVec3f(1, 2, 3),
                 SbRotation(SbVec3f(1, 0, 0), 0.3f));
  SbMatrix r, u, proj;
  SbVec3f s, t;
  ASSERT_TRUE(m.factor(r, s, u, t, proj));
  // The order in which the scale values come out is not part of the contract, so they are sorted
  // before comparing.
  float sorted[3] = {s[0], s[1], s[2]};
  std::sort(sorted, sorted + 3);
  EXPECT_NEAR(sorted[0], 1, 1e-5);
  EXPECT_NEAR(sorted[1], 2, 1e-5);
  EXPECT_NEAR(sorted[2], 3, 1e-5);
  // u is a rotation: u * u^T = I.
  EXPECT_TRUE((u * u.transpose()).equals(SbMatrix::identity(), 1e-5f));
  // m has no translation, so the product of the factors must give back the whole matrix and not
  // just its 3x3 part.
  EXPECT_TRUE((r * diag(s[0], s[1], s[2], 1) * r.transpose() * u).equals(m, 1e-5f));
}

TEST(SbMatrixTest, Determinants) {
  // Reverses the order of the rows. That is two swaps, an even permutation, so the determinant is
  // +1.
  SbMatrix p(0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0);
  EXPECT_EQ(p.det4(), 1.0f);
  EXPECT_EQ(diag(2, 3, 4, 5).det4(), 120.0f);
  EXPECT_EQ(diag(2, 3, 4, 5).det3(), 24.0f);
  EXPECT_EQ(diag(-1, 1, 1, 1).det3(), -1.0f);
  SbMatrix a(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 10, 0, 0, 0, 0, 1);
  // 1 * (50 - 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2 + 4 - 9 = -3.
  EXPECT_EQ(a.det3(), -3.0f);
  EXPECT_EQ(a.det3(1, 0, 2, 0, 1, 2), 3.0f);  // two rows swapped
}

TEST(SbMatrixTest, MultByIdentityKeepsBits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Real multiplication would show here: a NaN would spread along its row, and -0.0 plus a zero
  // would become +0.0. So an identity factor has to leave the other operand's bits as they are.
  SbMatrix m(1, nan, 3, 4, 5, 6, -0.0f, 8, 9, 10, 11, 12, 13, 14, 15, nan);
  SbMatrix before = m;
  m.multRight(SbMatrix::identity());
  EXPECT_EQ(std::memcmp(&m, &before, sizeof(SbMatrix)), 0);
  m.multLeft(SbMatrix::identity());
  EXPECT_EQ(std::memcmp(&m, &before, sizeof(SbMatrix)), 0);
  SbMatrix id = SbMatrix::identity();
  // The same with the object itself as the identity: it must become an exact copy of the other
  // factor.
  id.multLeft(before);
  EXPECT_EQ(std::memcmp(&id, &before, sizeof(SbMatrix)), 0);
  id = SbMatrix::identity();
  id.multRight(before);
  EXPECT_EQ(std::memcmp(&id, &before, sizeof(SbMatrix)), 0);
}

TEST(SbMatrixTest, ProductOrderAndSelfProduct) {
  SbMatrix t, s;
  t.setTranslate(SbVec3f(1, 0, 0));
  s.setScale(2);
  SbVec3f p;
  (t * s).multVecMatrix(SbVec3f(1, 1, 1), p);  // translate first, then scale
  // (1 + 1) * 2 = 4 in x. The other order below gives 1 * 2 + 1 = 3.
  EXPECT_TRUE(p == SbVec3f(4, 2, 2));
  (s * t).multVecMatrix(SbVec3f(1, 1, 1), p);
  EXPECT_TRUE(p == SbVec3f(3, 2, 2));
  SbMatrix m = t * s;
  // The argument is the object being written. Storing results before all the inputs are read would
  // corrupt the later sums.
  m.multRight(m);  // self product
  EXPECT_TRUE(m == t * s * t * s);
  SbMatrix l = s;
  // multLeft puts its argument in front: l becomes t * l.
  l.multLeft(t);
  EXPECT_TRUE(l == t * s);
}

TEST(SbMatrixTest, VectorTransforms) {
  SbMatrix m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);  // w = z
  SbVec3f r;
  m.multVecMatrix(SbVec3f(2, 4, 2), r);
  // The row vector (2, 4, 2, 1) gets w = 2 from its z, and the result is divided by it.
  EXPECT_TRUE(r == SbVec3f(1, 2, 1));
  m.multMatrixVec(SbVec3f(2, 4, 2), r);  // column form: w = 1 (row 3 is zero) -> division by 0
  EXPECT_TRUE(std::isinf(r[0]));
  SbMatrix t;
  t.setTranslate(SbVec3f(1, 2, 3));
  // Directions take only the 3x3 part, so a translation leaves them alone.
  t.multDirMatrix(SbVec3f(1, 0, 0), r);
  EXPECT_TRUE(r == SbVec3f(1, 0, 0));
  // Transposing moves the translation to the last column, where the column-vector form picks it
  // up.
  t.transpose().multMatrixVec(SbVec3f(0, 0, 0), r);
  EXPECT_TRUE(r == SbVec3f(1, 2, 3));
  SbMatrix sc;
  sc.setScale(SbVec3f(2, 1, 1));
  SbLine line(SbVec3f(1, 1, 1), SbVec3f(1, 2, 1)), out;
  sc.multLineMatrix(line, out);
  EXPECT_TRUE(out.getPosition() == SbVec3f(2, 1, 1));
  EXPECT_TRUE(out.getDirection() == SbVec3f(0, 1, 0));
  SbLine diagLine(SbVec3f(0, 0, 0), SbVec3f(1, 1, 0));
  // The direction is scaled to a multiple of (2, 1, 0) and must be brought back to unit length,
  // since a line's direction is expected to be normalized.
  sc.multLineMatrix(diagLine, out);
  EXPECT_NEAR(out.getDirection().length(), 1.0f, 1e-6f);
}

TEST(SbMatrixTest, InverseAffineAndLu) {
  SbMatrix s;
  s.setScale(2);
  SbMatrix half;
  half.setScale(0.5f);
  // Powers of two are exact in float, so no tolerance is needed.
  EXPECT_TRUE(s.inverse() == half);
  EXPECT_TRUE(SbMatrix::identity().inverse() == SbMatrix::identity());

  SbMatrix p(1, 0, 0, 1, 0, 2, 0, 0, 0, 0, 3, 0, 4, 0, 0, 2);  // projective: LU path
  // Checked from both sides, since rounding can affect the two products differently.
  EXPECT_TRUE((p.inverse() * p).equals(SbMatrix::identity(), 1e-6f));
  EXPECT_TRUE((p * p.inverse()).equals(SbMatrix::identity(), 1e-6f));
}

TEST(SbMatrixTest, InverseOfSingularIsFinite) {
  // A zero row takes the 1e-6 substitute on the diagonal.
  SbMatrix inv = diag(1, 0, 1, 1).inverse();
  EXPECT_TRUE(allFinite(inv));
  EXPECT_EQ(inv[0][0], 1.0f);
  // 1 / 1e-6 = 1e6; the tolerance of 1 leaves room for 1e-6 not being exact in float.
  EXPECT_NEAR(inv[1][1], 1e6f, 1.0f);
  // Rank-deficient matrices whose pivots vanish during elimination.
  const SbMatrix cases[] = {
      SbMatrix(1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
      SbMatrix(1, 2, 3, 4, 2, 4, 6, 8, 3, 6, 9, 12, 4, 8, 12, 16),
      SbMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
      SbMatrix(1, 2, 3, 1, 4, 5, 6, 1, 7, 8, 9, 1, 1, 1, 1, 0),
      SbMatrix(1e30f, 1e30f, 0, 1, 1e30f, 1e30f, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0),
  };
  // These matrices have no true inverse, so only finiteness is asked for. The last one also holds
  // values whose squares, 1e60, overflow a float.
  for (const SbMatrix &m : cases) EXPECT_TRUE(allFinite(m.inverse()));
}

TEST(SbMatrixTest, RandomAffineInverse) {
  // The fixed seed makes runs repeatable with one compiler. The draws below are function
  // arguments, whose order of evaluation is open, so another compiler may build other matrices.
  std::mt19937 rng(12345);
  // Scales from 0.5 to 2 keep the determinant between 0.125 and 8, well away from singular. Adding
  // 1.5 to one component of each axis keeps it at 0.5 or more, so no axis is the zero vector.
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f), angle(0.0f, 6.2831853f), scale(0.5f, 2.0f),
      trans(-10.0f, 10.0f);
  // Collects the largest deviation from the identity over all the matrices, so that one check at
  // the end covers them.
  float worst = 0.0f;
  for (int n = 0; n < 10000; n++) {
    SbMatrix m;
    m.setTransform(SbVec3f(trans(rng), trans(rng), trans(rng)),
                   SbRotation(SbVec3f(unit(rng), unit(rng), unit(rng) + 1.5f), angle(rng)),
                   SbVec3f(scale(rng), scale(rng), scale(rng)),
                   SbRotation(SbVec3f(unit(rng) + 1.5f, unit(rng), unit(rng)), angle(rng)));
    SbMatrix prod = m.inverse() * m;
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) worst = std::max(worst, std::fabs(prod[i][j] - (i == j ? 1.0f : 0.0f)));
  }
  EXPECT_LE(worst, 1e-4f);
}

// The inverse of an affine matrix, written out: the cofactors over the
// determinant (summed in double, positive and negative terms apart), and
// the translation taken through them. Translations alone, with zeros of
// both signs, infinities and NaNs among their values, and general affine
// matrices invert to these bits.
TEST(SbMatrixTest, AffineInverseIsTheCofactorRuleToTheBit) {
  // The reference has to follow the same order and precision as inverse: even a rearrangement that
  // is equal in algebra can change the last bit.
  auto rule = [](const SbMatrix &m) {
    SbMat in, out;
    m.getValue(in);
    double pos = 0.0, neg = 0.0;
    // The parameter is a float, so each triple product is rounded before it is added in double. A
    // NaN fails the comparison and goes to neg, which still makes the sum NaN.
    auto add = [&pos, &neg](float term) { (term >= 0.0f ? pos : neg) += term; };
    add(in[0][0] * in[1][1] * in[2][2]);
    add(in[0][1] * in[1][2] * in[2][0]);
    add(in[0][2] * in[1][0] * in[2][1]);
    add(-in[0][2] * in[1][1] * in[2][0]);
    add(-in[0][1] * in[1][0] * in[2][2]);
    add(-in[0][0] * in[1][2] * in[2][1]);
    const double k = 1.0 / (pos + neg);
    // The difference of products is formed first, then scaled by the double k and rounded to float
    // at the end.
    out[0][0] = static_cast<float>((in[1][1] * in[2][2] - in[1][2] * in[2][1]) * k);
    out[1][0] = static_cast<float>(-(in[1][0] * in[2][2] - in[1][2] * in[2][0]) * k);
    out[2][0] = static_cast<float>((in[1][0] * in[2][1] - in[1][1] * in[2][0]) * k);
    out[0][1] = static_cast<float>(-(in[0][1] * in[2][2] - in[0][2] * in[2][1]) * k);
    out[1][1] = static_cast<float>((in[0][0] * in[2][2] - in[0][2] * in[2][0]) * k);
    out[2][1] = static_cast<float>(-(in[0][0] * in[2][1] - in[0][1] * in[2][0]) * k);
    out[0][2] = static_cast<float>((in[0][1] * in[1][2] - in[0][2] * in[1][1]) * k);
    out[1][2] = static_cast<float>(-(in[0][0] * in[1][2] - in[0][2] * in[1][0]) * k);
    out[2][2] = static_cast<float>((in[0][0] * in[1][1] - in[0][1] * in[1][0]) * k);
    // Uses the finished, already rounded 3x3 entries, so it has to come after them.
    for (int j = 0; j < 3; j++) out[3][j] = -(in[3][0] * out[0][j] + in[3][1] * out[1][j] + in[3][2] * out[2][j]);
    out[0][3] = out[1][3] = out[2][3] = 0.0f;
    out[3][3] = 1.0f;
    return SbMatrix(out);
  };
  // Infinities matter even for plain translations: with x infinite, the y entry contains infinity
  // * 0 = NaN. A shortcut that merely negates the translation would miss that.
  const float values[] = {0.0f, -0.0f, 1.0f, -2.5f, 3.75e10f, -1e30f, 1e-45f, INFINITY, -INFINITY, NAN};
  std::mt19937 random(7);
  std::uniform_real_distribution<float> any(-100.0f, 100.0f);
  int checked = 0;
  for (float x : values)
    for (float y : values)
      for (int i = 0; i < 4; i++) {
        SbMatrix m;
        // Rounds 0 to 2 are pure translations; round 3 has off-diagonal terms in its 3x3 part and
        // takes the general cofactor route.
        if (i == 3)
          m = SbMatrix(any(random), 0.5f, 0, 0, 0.25f, any(random), 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
        else
          m.makeIdentity();
        m[3][0] = x;
        m[3][1] = y;
        // Round 0 pins z to -0.0, so that x and y decide alone; the other rounds draw it at
        // random.
        m[3][2] = i == 0 ? -0.0f : any(random);
        // Zeros of either sign in the translation still make an identity, for which the signs of
        // the zeros are not held to the rule.
        if (m.isIdentity()) continue;
        const SbMatrix expected = rule(m), got = m.inverse();
        ASSERT_EQ(std::memcmp(expected.getValue(), got.getValue(), sizeof(SbMat)), 0) << x << " " << y << " " << i;
        checked++;
      }
  // Guards against a loop that skips nearly everything: of 10 * 10 * 4 = 400 rounds, the four with
  // x and y zero in round 0 are identities, leaving about 396.
  EXPECT_GT(checked, 350);
}

TEST(SbMatrixTest, EqualsTolerance) {
  SbMatrix a = SbMatrix::identity(), b = a;
  // The tolerance applies to each value and includes its limit: a difference of 0.25 passes at
  // 0.25 and fails at 0.2.
  b[2][1] = 0.25f;
  EXPECT_TRUE(a.equals(b, 0.25f));
  EXPECT_FALSE(a.equals(b, 0.2f));
  EXPECT_TRUE(a.equals(a, 0.0f));
  b = a;
  b[0][0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(a.equals(b, 0.0f));  // a NaN difference is never greater
  EXPECT_FALSE(a == b);
}

TEST(SbMatrixTest, PrintFormat) {
  FILE *fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  SbMatrix::identity().print(fp);
  std::rewind(fp);
  char buf[256] = {0};
  size_t n = std::fread(buf, 1, sizeof(buf) - 1, fp);
  std::fclose(fp);
  std::string out(buf, n);
  // Each value is right-aligned in ten columns, with tabs between values and none at the end of
  // the row.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "         1\t         0\t         0\t         0\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4);
}

TEST(SbMatrixTest, SetRotateScaleTranslate) {
  SbMatrix m;
  m.setRotate(SbRotation(SbVec3f(0, 0, 1), 1.5707963f));
  SbVec3f r;
  m.multVecMatrix(SbVec3f(1, 0, 0), r);
  // A positive quarter turn about z takes +x to +y; a transposed rotation would give -y.
  EXPECT_TRUE(r.equals(SbVec3f(0, 1, 0), 1e-12f));
  m.setScale(SbVec3f(1, 2, 3));
  EXPECT_TRUE(m == diag(1, 2, 3, 1));
  m.setTranslate(SbVec3f(4, 5, 6));
  m.multVecMatrix(SbVec3f(1, 1, 1), r);
  EXPECT_TRUE(r == SbVec3f(5, 6, 7));
}

// The identity is told by comparing values: zeros of either sign count, any
// other value at any place (a NaN, an infinity, a tiny number) does not.
TEST(SbMatrixTest, IdentityIsToldByValueAtEveryPlace) {
  SbMatrix m = SbMatrix::identity();
  EXPECT_TRUE(m.isIdentity());
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (i != j) m[i][j] = -0.0f;
  // -0.0 == 0.0 holds, so a test on the raw bits would wrongly refuse this matrix.
  EXPECT_TRUE(m.isIdentity());
  const float others[] = {NAN, INFINITY, 1e-30f, -1.0f, 2.0f};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (float v : others) {
        SbMatrix p = SbMatrix::identity();
        // On the diagonal -1 is replaced by 0, so that a missing one is tried as well. Each round
        // changes a single place, so a check that skips any place is found out.
        p[i][j] = (i == j && v == -1.0f) ? 0.0f : v;
        EXPECT_FALSE(p.isIdentity()) << i << " " << j << " " << v;
      }
}

// A product's every value is the four products of its row and column added
// left to right, to the bit (zeros of both signs, infinities and NaNs
// among the factors).
TEST(SbMatrixTest, ProductAddsEachRowAndColumnLeftToRightToTheBit) {
  const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e30f, INFINITY, NAN, 0.5f};
  uint32_t seed = 99u;
  // A small generator of its own: unsigned arithmetic wraps at 32 bits, so the sequence is the
  // same on every platform.
  auto pick = [&seed, &specials] {
    seed = seed * 1664525u + 1013904223u;
    // The top three bits are zero in one of eight draws, which then takes a special value. Other
    // draws give values between about -10.03 and 10.03.
    if ((seed >> 29) == 0) return specials[(seed >> 8) % 8];
    return static_cast<float>(static_cast<int>(seed >> 11) % 20001 - 10000) / 997.0f;
  };
  for (int n = 0; n < 2000; n++) {
    SbMatrix a, b;
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) {
        a[i][j] = pick();
        b[i][j] = pick();
      }
    // An identity factor passes the other matrix through unchanged, so the summing rule, which can
    // alter zeros and NaNs, does not apply.
    if (a.isIdentity() || b.isIdentity()) continue;
    float expected[4][4];
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) {
        // Float addition is not associative, so the sum is built one step at a time in the order
        // the product must follow. Adding in pairs could round differently.
        float sum = a[i][0] * b[0][j];
        sum = sum + a[i][1] * b[1][j];
        sum = sum + a[i][2] * b[2][j];
        expected[i][j] = sum + a[i][3] * b[3][j];
      }
    SbMatrix left = b;
    // Gives a * b by the in-place route, which must agree with the operator to the bit.
    left.multLeft(a);
    for (const SbMatrix &r : {a * b, left})
      for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
          // (A NaN is a NaN, whichever of two its bits come from.)
          if (std::isnan(expected[i][j])) {
            EXPECT_TRUE(std::isnan(r[i][j])) << n << " " << i << " " << j;
            continue;
          }
          ASSERT_EQ(memcmp(&r[i][j], &expected[i][j], sizeof(float)), 0)
              << n << " " << i << " " << j << " " << r[i][j] << " " << expected[i][j];
        }
  }
}
