#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "SbBox2f.h"
#include "SbBox2s.h"
#include "SbBox3f.h"
#include "SbMatrix.h"
#include "SbRotation.h"
#include "SbXfBox3f.h"

TEST(SbBox3fTest, EmptyExtendAndIntersect) {
  SbBox3f b;
  EXPECT_TRUE(b.isEmpty());
  EXPECT_EQ(b.getMin()[1], FLT_MAX);
  EXPECT_EQ(b.getMax()[2], -FLT_MAX);
  EXPECT_EQ(b.getVolume(), 0.0f);
  b.extendBy(SbVec3f(1, 2, 3));
  EXPECT_FALSE(b.isEmpty());
  EXPECT_TRUE(b.getMin() == SbVec3f(1, 2, 3));
  EXPECT_TRUE(b.getMax() == SbVec3f(1, 2, 3));
  EXPECT_EQ(b.getVolume(), 0.0f);
  EXPECT_TRUE(b.intersect(SbVec3f(1, 2, 3)));

  SbBox3f a(0, 0, 0, 1, 1, 1), c(1, 0, 0, 2, 1, 1), d(1.01f, 0, 0, 2, 1, 1);
  EXPECT_TRUE(a.intersect(c));  // touching faces
  EXPECT_FALSE(a.intersect(d));
  EXPECT_TRUE(a.intersect(SbVec3f(1, 0.5f, 0)));
  EXPECT_FALSE(a.intersect(SbVec3f(1, 0.5f, -0.001f)));
  SbBox3f e = a;
  e.extendBy(SbBox3f());  // an empty box changes nothing
  EXPECT_TRUE(e == a);
  e.extendBy(d);
  EXPECT_TRUE(e == SbBox3f(0, 0, 0, 2, 1, 1));
  EXPECT_EQ(e.getVolume(), 2.0f);
}

TEST(SbBox3fTest, CenterAndSpan) {
  SbBox3f b(FLT_MAX / 2, 0, -1, FLT_MAX, 2, 1);
  EXPECT_TRUE(std::isfinite(b.getCenter()[0]));  // computed in double: no overflow
  EXPECT_TRUE(SbBox3f(0, 0, 0, 2, 4, 6).getCenter() == SbVec3f(1, 2, 3));
  float lo, hi;
  SbBox3f(0, 0, 0, 1, 1, 1).getSpan(SbVec3f(0, 0, 5), lo, hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 1.0f);
  SbBox3f(0, 0, 0, 1, 1, 1).getSpan(SbVec3f(1, 1, 0), lo, hi);
  EXPECT_NEAR(hi, std::sqrt(2.0f), 1e-6f);
}

TEST(SbBox3fTest, Transform) {
  SbMatrix m;
  m.setTransform(SbVec3f(1, 2, 3), SbRotation::identity(), SbVec3f(2, -1, 0.5f));
  SbBox3f b(-1, -1, -1, 1, 2, 3);
  b.transform(m);
  EXPECT_TRUE(b == SbBox3f(-1, 0, 2.5f, 3, 3, 4.5f));

  SbBox3f r(-1, -1, 0, 1, 1, 0);
  SbMatrix rot;
  rot.setRotate(SbRotation(SbVec3f(0, 0, 1), 0.78539816f));
  r.transform(rot);
  EXPECT_NEAR(r.getMax()[0], std::sqrt(2.0f), 1e-6f);
  EXPECT_NEAR(r.getMin()[1], -std::sqrt(2.0f), 1e-6f);

  // A perspective matrix divides each corner by w.
  SbMatrix p(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  SbBox3f q(1, 1, 1, 2, 2, 2);
  q.transform(p);
  EXPECT_TRUE(q.getMin().equals(SbVec3f(0.5f, 0.5f, 1), 1e-12f));
  EXPECT_TRUE(q.getMax().equals(SbVec3f(2, 2, 1), 1e-12f));

  SbBox3f empty;
  empty.transform(m);
  EXPECT_TRUE(empty.isEmpty());
}

TEST(SbBox3fTest, ClosestPoint) {
  SbBox3f b(-1, -2, -3, 1, 2, 3);
  struct Case {
    SbVec3f in, want;
  } cases[] = {
      {SbVec3f(0, 0, 0), SbVec3f(0, 0, 3)},        // centre: middle of +z face
      {SbVec3f(5, 0.5f, 0), SbVec3f(1, 0.5f, 0)},  // outside +x face
      {SbVec3f(0.2f, -10, 1), SbVec3f(0.2f, -2, 1)},
      {SbVec3f(2, 4, 6), SbVec3f(1, 2, 3)},           // equal scaled distances: corner
      {SbVec3f(-2, -4, 0), SbVec3f(-1, -2, 0)},       // x and y tie: edge
      {SbVec3f(0.5f, 0, 0.3f), SbVec3f(1, 0, 0.3f)},  // inside: nearest face in scaled units
  };
  for (const auto &c : cases) {
    SbVec3f got = b.getClosestPoint(c.in);
    EXPECT_TRUE(got.equals(c.want, 1e-12f)) << got[0] << "," << got[1] << "," << got[2];
  }
  SbVec3f p(4, 5, 6);
  EXPECT_TRUE(SbBox3f().getClosestPoint(p) == p);
}

TEST(SbXfBox3fTest, TransformAndVolume) {
  SbXfBox3f b(SbVec3f(0, 0, 0), SbVec3f(1, 1, 1));
  SbMatrix s;
  s.setScale(SbVec3f(-2, 1, 1));
  b.setTransform(s);
  EXPECT_FLOAT_EQ(b.getVolume(), -2.0f);  // mirror keeps its sign
  EXPECT_TRUE(b.project() == SbBox3f(-2, 0, 0, 0, 1, 1));
  EXPECT_TRUE(b.getCenter() == SbVec3f(-1, 0.5f, 0.5f));
  EXPECT_TRUE(b.intersect(SbVec3f(-1.5f, 0.5f, 0.5f)));
  EXPECT_FALSE(b.intersect(SbVec3f(1.5f, 0.5f, 0.5f)));

  SbMatrix t;
  t.setTranslate(SbVec3f(10, 0, 0));
  b.transform(t);  // applied after the current transform
  EXPECT_TRUE(b.project() == SbBox3f(8, 0, 0, 10, 1, 1));
}

TEST(SbXfBox3fTest, SingularTransform) {
  SbXfBox3f b(SbVec3f(0, 0, 0), SbVec3f(1, 1, 1));
  SbMatrix flat;
  flat.setScale(SbVec3f(1, 0, 1));
  b.setTransform(flat);
  EXPECT_TRUE(b.isSingular());
  EXPECT_EQ(b.getInverse()[0][0], FLT_MAX);
  EXPECT_EQ(b.getInverse()[1][1], 0.0f);
  EXPECT_EQ(b.getVolume(), 0.0f);
  EXPECT_TRUE(b.intersect(SbVec3f(0.5f, 0, 0.5f)));
  b.extendBy(SbVec3f(2, 3, 4));
  EXPECT_FALSE(b.isSingular());
  EXPECT_TRUE(b.getTransform() == SbMatrix::identity());
  EXPECT_TRUE(b.project() == SbBox3f(0, 0, 0, 2, 3, 4));
}

// The inverse is dropped for the singular marker exactly when the whole
// 4x4 determinant is below 1e-13 in size: affine matrices near the limit,
// with large or non-finite entries, and projective ones.
TEST(SbXfBox3fTest, SingularWhenTheFourByFourDeterminantIsTiny) {
  auto affine = [](float sx, float sy, float sz, const SbVec3f &t) {
    SbMatrix m;
    m.setScale(SbVec3f(sx, sy, sz));
    m[3][0] = t[0];
    m[3][1] = t[1];
    m[3][2] = t[2];
    return m;
  };
  SbMatrix projective = affine(1, 1, 1, SbVec3f(0, 0, 0));
  projective[2][3] = -1.0f;
  projective[3][3] = 0.0f;
  SbMatrix flatProjective = projective;
  flatProjective[1][1] = 0.0f;
  SbMatrix hugeMinor = affine(1e-5f, 1e-5f, 1e-3f, SbVec3f(3e20f, 3e20f, 3e20f));
  hugeMinor[1][0] = 1e13f;
  const SbMatrix cases[] = {
      affine(1, 1, 1, SbVec3f(5, -6, 7)),
      affine(1e-5f, 1e-5f, 1e-3f, SbVec3f(0, 0, 0)),      // det 1e-13: singular
      affine(1e-5f, 1e-5f, 1.1e-3f, SbVec3f(1, 2, 3)),    // just above
      affine(-1e-5f, 1e-5f, 1e-3f, SbVec3f(0, 0, 0)),     // negative, as small
      affine(1e-5f, 1e-5f, 1e-3f, SbVec3f(2e12f, 0, 0)),  // large translation
      affine(1, 0, 1, SbVec3f(INFINITY, 0, 0)),
      affine(1, 1, 1, SbVec3f(NAN, 0, 0)),
      affine(2e12f, 1, 1, SbVec3f(0, 0, 0)),
      hugeMinor,
      projective,
      flatProjective,
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    const float det = cases[i].det4();
    SbXfBox3f box(SbVec3f(0, 0, 0), SbVec3f(1, 1, 1));
    box.setTransform(cases[i]);
    EXPECT_EQ(box.isSingular(), det > -1e-13f && det < 1e-13f) << i;
    if (!box.isSingular()) {
      const SbMatrix inverse = cases[i].inverse();
      EXPECT_EQ(memcmp(&box.getInverse().getValue()[0][0], &inverse.getValue()[0][0], sizeof(SbMat)), 0) << i;
    }
  }
}

TEST(SbXfBox3fTest, ExtendByKeepsTighterSpace) {
  // Two thin boxes rotated 45 degrees: combining them in a rotated space is
  // tighter than in the world.
  SbMatrix rot;
  rot.setRotate(SbRotation(SbVec3f(0, 0, 1), 0.78539816f));
  SbXfBox3f a(SbVec3f(0, 0, 0), SbVec3f(10, 1, 1));
  a.setTransform(rot);
  SbXfBox3f b(SbVec3f(0, 2, 0), SbVec3f(10, 3, 1));
  b.setTransform(rot);
  SbXfBox3f c = a;
  c.extendBy(b);
  EXPECT_TRUE(c.getTransform() == rot);
  EXPECT_NEAR(c.getVolume(), 30.0f, 1e-3f);

  SbXfBox3f world(SbVec3f(0, 0, 0), SbVec3f(1, 1, 1));
  SbXfBox3f w2 = world;
  w2.extendBy(a);
  EXPECT_GT(std::fabs(w2.getVolume()), 0.0f);
  EXPECT_TRUE(w2.intersect(SbVec3f(0.5f, 0.5f, 0.5f)));
  EXPECT_TRUE(w2.intersect(SbVec3f(7.07f * 0.99f, 7.07f * 0.99f, 0.5f)));

  SbXfBox3f e;
  e.extendBy(a);  // empty takes the other box whole
  EXPECT_TRUE(e.getTransform() == rot);
  EXPECT_TRUE(e.getMin() == a.getMin() && e.getMax() == a.getMax());
  SbXfBox3f f = a;
  f.extendBy(SbXfBox3f());
  EXPECT_TRUE(f.getMin() == a.getMin() && f.getMax() == a.getMax());
}

TEST(SbXfBox3fTest, MirroredSpaceDoesNotLookSmaller) {
  // This box lives in a mirrored, large-scaled space; the other in the
  // world. A signed comparison would pick the mirrored space for any
  // result, since its volume is negative.
  SbMatrix mirror;
  mirror.setScale(SbVec3f(-1, 1, 1));
  SbXfBox3f a(SbVec3f(0, 0, 0), SbVec3f(1, 1, 1));
  a.setTransform(mirror * [] {
    SbMatrix r;
    r.setRotate(SbRotation(SbVec3f(0, 0, 1), 0.5f));
    return r;
  }());
  SbXfBox3f b(SbVec3f(5, 0, 0), SbVec3f(6, 1, 1));
  SbXfBox3f viaA = a, viaB = b;
  viaA.extendBy(b);
  viaB.extendBy(a);
  // Both orders pick the space with the smaller absolute volume.
  EXPECT_NEAR(std::fabs(viaA.getVolume()), std::fabs(viaB.getVolume()), 1e-3f);
  SbXfBox3f worldOnly(a.project());
  worldOnly.extendBy(b.project());
  EXPECT_LE(std::fabs(viaA.getVolume()), std::fabs(worldOnly.getVolume()) + 1e-3f);
}

TEST(SbBox2Test, FloatAndShortBoxes) {
  SbBox2f f;
  EXPECT_TRUE(f.isEmpty());
  f.extendBy(SbVec2f(1, 2));
  f.extendBy(SbVec2f(-1, 4));
  EXPECT_TRUE(f == SbBox2f(-1, 2, 1, 4));
  EXPECT_TRUE(f.getCenter() == SbVec2f(0, 3));
  EXPECT_TRUE(f.intersect(SbVec2f(1, 4)));
  EXPECT_TRUE(f.intersect(SbBox2f(1, 4, 5, 5)));
  EXPECT_FALSE(f.intersect(SbBox2f(1.5f, 4, 5, 5)));

  struct Case {
    SbVec2f in, want;
  } cases[] = {
      {SbVec2f(0, 3), SbVec2f(1, 3)},         // centre: middle of the right edge
      {SbVec2f(5, 3.5f), SbVec2f(1, 3.5f)},   // right
      {SbVec2f(0.5f, 10), SbVec2f(0.5f, 4)},  // top
      {SbVec2f(0, 0), SbVec2f(0, 2)},         // v.x = 0 counts as negative: -0 * 1 + 0
      {SbVec2f(3, 5), SbVec2f(1, 4)},         // tie: corner
  };
  for (const auto &c : cases) {
    SbVec2f got = f.getClosestPoint(c.in);
    EXPECT_TRUE(got.equals(c.want, 1e-12f)) << got[0] << "," << got[1];
  }
  EXPECT_TRUE(SbBox2f(2, 0, 2, 5).getClosestPoint(SbVec2f(7, 3)) == SbVec2f(2, 3));
  EXPECT_TRUE(SbBox2f(0, 1, 5, 1).getClosestPoint(SbVec2f(7, 3)) == SbVec2f(7, 1));

  SbBox2s s;
  EXPECT_EQ(s.getMin()[0], 32767);
  EXPECT_EQ(s.getMax()[0], -32768);
  EXPECT_TRUE(s.isEmpty());
  s.extendBy(SbVec2s(3, 4));
  s.extendBy(SbBox2s(0, 0, 1, 1));
  EXPECT_TRUE(s == SbBox2s(0, 0, 3, 4));
  EXPECT_TRUE(s.intersect(SbVec2s(3, 4)));
  EXPECT_TRUE(s.intersect(SbBox2s(3, 4, 9, 9)));
  EXPECT_FALSE(s.intersect(SbBox2s(4, 4, 9, 9)));
}

// A box transformed by the identity keeps its transform and inverse to the
// bit, as setting the same transform again makes them (singular, mirroring
// and general transforms alike).
TEST(SbXfBox3fTest, TransformByTheIdentityKeepsTransformAndInverse) {
  SbMatrix general;
  general.setTransform(SbVec3f(3, -2, 7), SbRotation(SbVec3f(1, 2, 3), 0.7f), SbVec3f(2, 0.5f, 3));
  SbMatrix mirror;
  mirror.setScale(SbVec3f(-1, 1, 1));
  SbMatrix flat;
  flat.setScale(SbVec3f(1, 0, 1));
  SbMatrix projective = general;
  projective[0][3] = 0.25f;
  for (const SbMatrix &m : {SbMatrix::identity(), general, mirror, flat, projective}) {
    SbXfBox3f box(SbVec3f(-1, -2, -3), SbVec3f(4, 5, 6));
    box.setTransform(m);
    SbXfBox3f same = box;
    same.transform(SbMatrix::identity());
    SbXfBox3f again(SbVec3f(-1, -2, -3), SbVec3f(4, 5, 6));
    again.setTransform(m);
    again.setTransform(again.getTransform());
    EXPECT_EQ(memcmp(&same.getTransform().getValue()[0][0], &box.getTransform().getValue()[0][0], sizeof(SbMat)), 0);
    EXPECT_EQ(memcmp(&same.getInverse().getValue()[0][0], &again.getInverse().getValue()[0][0], sizeof(SbMat)), 0);
    EXPECT_EQ(memcmp(&same.getInverse().getValue()[0][0], &box.getInverse().getValue()[0][0], sizeof(SbMat)), 0);
    EXPECT_EQ(same.isSingular(), box.isSingular());
  }
}

// A box made with its transform holds what setTransform stores, to the bit.
TEST(SbXfBox3fTest, MadeWithATransformIsSetWithIt) {
  SbMatrix general;
  general.setTransform(SbVec3f(3, -2, 7), SbRotation(SbVec3f(1, 2, 3), 0.7f), SbVec3f(2, 0.5f, 3));
  SbMatrix flat;
  flat.setScale(SbVec3f(1, 0, 1));
  SbMatrix moved;
  moved.setTranslate(SbVec3f(-22.662f, 18.879f, 16.177f));
  const SbBox3f box(SbVec3f(-1, -2, -3), SbVec3f(4, 5, 6));
  for (const SbMatrix &m : {SbMatrix::identity(), general, flat, moved}) {
    const SbXfBox3f made(box, m);
    SbXfBox3f set(box);
    set.setTransform(m);
    EXPECT_EQ(memcmp(&made.getTransform().getValue()[0][0], &set.getTransform().getValue()[0][0], sizeof(SbMat)), 0);
    EXPECT_EQ(memcmp(&made.getInverse().getValue()[0][0], &set.getInverse().getValue()[0][0], sizeof(SbMat)), 0);
    EXPECT_TRUE(made.getMin() == set.getMin() && made.getMax() == set.getMax());
  }
}

// Extending a transformed box by another keeps the candidate of smaller
// volume, in its own space, to the bit: checked against the two candidates
// made as whole transformed boxes, over boxes of random sizes, rotations,
// mirrors and translations.
namespace {

// The whole-box candidate of merging other into box: other's box carried
// into box's space by the product of the two transforms, then added.
SbXfBox3f mergedInto(const SbXfBox3f &box, const SbXfBox3f &other) {
  SbXfBox3f merged = box;
  SbBox3f carried(other.getMin(), other.getMax());
  carried.transform(other.getTransform() * box.getInverse());
  merged.SbBox3f::extendBy(carried);
  return merged;
}

}  // namespace

TEST(SbXfBox3fTest, ExtendByMatchesTheWholeBoxCandidatesToTheBit) {
  uint32_t seed = 12345u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  auto randomBox = [&] {
    SbVec3f lo(next() * 10 - 5, next() * 10 - 5, next() * 10 - 5);
    SbXfBox3f box(lo, lo + SbVec3f(next() * 3, next() * 3, next() * 3));
    SbMatrix m;
    m.setTransform(SbVec3f(next() * 50 - 25, next() * 50 - 25, next() * 50 - 25),
                   SbRotation(SbVec3f(next() + 0.1f, next(), next()), next() * 6.0f),
                   SbVec3f(next() < 0.2f ? -1.0f : 1.0f, 0.5f + next(), 0.5f + next()));
    if (next() < 0.3f) m.setTranslate(SbVec3f(next() * 9, next() * 9, next() * 9));
    box.setTransform(m);
    return box;
  };
  for (int i = 0; i < 2000; i++) {
    const SbXfBox3f first = randomBox(), second = randomBox();
    const SbXfBox3f a = mergedInto(first, second), b = mergedInto(second, first);
    const SbXfBox3f &expected = std::fabs(a.getVolume()) <= std::fabs(b.getVolume()) ? a : b;

    SbXfBox3f got = first;
    got.extendBy(second);
    ASSERT_EQ(memcmp(&got.getMin()[0], &expected.getMin()[0], sizeof(SbVec3f)), 0) << i;
    ASSERT_EQ(memcmp(&got.getMax()[0], &expected.getMax()[0], sizeof(SbVec3f)), 0) << i;
    ASSERT_EQ(memcmp(&got.getTransform().getValue()[0][0], &expected.getTransform().getValue()[0][0], sizeof(SbMat)), 0)
        << i;
    ASSERT_EQ(memcmp(&got.getInverse().getValue()[0][0], &expected.getInverse().getValue()[0][0], sizeof(SbMat)), 0)
        << i;
  }
}

// A box through an affine matrix: each bound adds up, row by row, the
// smaller or larger of the two products (the second when they are
// unordered), to the bit: checked against that rule written out, with
// mirrors, zeros of both signs, infinities and NaNs among the values.
TEST(SbBox3fTest, AffineTransformAddsTheOrderedProductsToTheBit) {
  const float specials[] = {0.0f, -0.0f, 1.0f, -2.5f, 1e30f, INFINITY, -INFINITY, NAN, 3.25f, -7.0f};
  uint32_t seed = 777u;
  auto pick = [&seed, &specials] {
    seed = seed * 1664525u + 1013904223u;
    if ((seed >> 28) < 3) return specials[(seed >> 8) % 10];
    return static_cast<float>(static_cast<int>(seed >> 12) % 2000 - 1000) / 37.0f;
  };
  for (int n = 0; n < 3000; n++) {
    SbMatrix m;
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) m[i][j] = pick();
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    m[3][3] = 1.0f;
    SbVec3f lo(pick(), pick(), pick()), hi(pick(), pick(), pick());
    for (int k = 0; k < 3; k++)
      if (hi[k] < lo[k]) std::swap(lo[k], hi[k]);
    SbBox3f box(lo, hi);
    if (box.isEmpty()) continue;
    float expectMin[3], expectMax[3];
    for (int i = 0; i < 3; i++) {
      expectMin[i] = expectMax[i] = m[3][i];
      for (int j = 0; j < 3; j++) {
        const float a = m[j][i] * lo[j], b = m[j][i] * hi[j];
        if (a < b) {
          expectMin[i] += a;
          expectMax[i] += b;
        } else {
          expectMin[i] += b;
          expectMax[i] += a;
        }
      }
    }
    box.transform(m);
    ASSERT_EQ(memcmp(&box.getMin()[0], expectMin, sizeof expectMin), 0) << n;
    ASSERT_EQ(memcmp(&box.getMax()[0], expectMax, sizeof expectMax), 0) << n;
  }
}

// Boxes placed by translations alone are carried into each other's space by
// sums: the same floats as the candidates made as whole transformed boxes,
// to the bit, with zeros of both signs (translations that cancel a bound,
// zero translations), values whose sums overflow, infinities and NaNs among
// the translations and bounds, and the identity's space.
TEST(SbXfBox3fTest, ExtendByInTranslatedSpacesMatchesTheWholeBoxCandidatesToTheBit) {
  const float specials[] = {0.0f, -0.0f, 1.5f, -1.5f, 3e38f, -3e38f, INFINITY, -INFINITY, NAN, 1e-45f, 7.25f, -2.0f};
  uint32_t seed = 4242u;
  auto pick = [&seed, &specials] {
    seed = seed * 1664525u + 1013904223u;
    if ((seed >> 28) < 6) return specials[(seed >> 8) % 12];
    return static_cast<float>(static_cast<int>(seed >> 12) % 64 - 32) / 4.0f;
  };
  auto box = [&pick](bool identity) {
    SbVec3f lo(pick(), pick(), pick()), hi(pick(), pick(), pick());
    for (int k = 0; k < 3; k++)
      if (hi[k] < lo[k]) std::swap(lo[k], hi[k]);
    SbXfBox3f b(lo, hi);
    SbMatrix m;
    m.setTranslate(identity ? SbVec3f(0.0f, 0.0f, 0.0f) : SbVec3f(pick(), pick(), pick()));
    b.setTransform(m);
    return b;
  };
  auto same = [](const SbXfBox3f &x, const SbXfBox3f &y) {
    return memcmp(&x.getMin()[0], &y.getMin()[0], sizeof(SbVec3f)) == 0 &&
           memcmp(&x.getMax()[0], &y.getMax()[0], sizeof(SbVec3f)) == 0 &&
           memcmp(&x.getTransform().getValue()[0][0], &y.getTransform().getValue()[0][0], sizeof(SbMat)) == 0 &&
           memcmp(&x.getInverse().getValue()[0][0], &y.getInverse().getValue()[0][0], sizeof(SbMat)) == 0;
  };
  // lastEntry: the matrix's [3][3]; negativeZero: -0 in the upper rows.
  auto placed = [](const SbVec3f &lo, const SbVec3f &hi, const SbVec3f &at, float lastEntry = 1.0f,
                   bool negativeZero = false) {
    SbXfBox3f b(lo, hi);
    SbMatrix m;
    m.setTranslate(at);
    m[3][3] = lastEntry;
    if (negativeZero) m[0][1] = m[2][3] = -0.0f;
    b.setTransform(m);
    return b;
  };
  // A bound of -0 carried by translations of +0 and -0: the zero's sign
  // comes from the order of the steps.
  const std::pair<SbXfBox3f, SbXfBox3f> chosen[] = {
      {placed(SbVec3f(1, -1, -1), SbVec3f(2, 1, 1), SbVec3f(0.0f, 5, 5)),
       placed(SbVec3f(-0.0f, -1, -1), SbVec3f(2, 1, 1), SbVec3f(-0.0f, 5, 5))},
      {placed(SbVec3f(-1, -2, -1), SbVec3f(1, -1, 1), SbVec3f(5, 0.0f, 5)),
       placed(SbVec3f(-1, -3, -1), SbVec3f(1, -0.0f, 1), SbVec3f(5, -0.0f, 5))},
      {placed(SbVec3f(-1, -1, -1), SbVec3f(1, 1, 1), SbVec3f(2, 3, 4)),
       placed(SbVec3f(-1, -1, -1), SbVec3f(1, 1, 1), SbVec3f(-2, 3, -4))},
      // Upper rows holding -0: still a translation alone.
      {placed(SbVec3f(-1, -1, -1), SbVec3f(1, 1, 1), SbVec3f(2, 3, 4), 1.0f, true),
       placed(SbVec3f(-0.5f, -1, -1), SbVec3f(3, 1, 1), SbVec3f(-2.25f, 3, -4))},
      // A last entry next to one: a projective space, not a translation.
      {placed(SbVec3f(-1, -1, -1), SbVec3f(1, 1, 1), SbVec3f(2, 3, 4), 1.00000012f),
       placed(SbVec3f(-0.5f, -1, -1), SbVec3f(3, 1, 1), SbVec3f(-2.25f, 3, -4))},
      {placed(SbVec3f(-1, -1, -1), SbVec3f(1, 1, 1), SbVec3f(2, 3, 4)),
       placed(SbVec3f(-0.5f, -1, -1), SbVec3f(3, 1, 1), SbVec3f(-2.25f, 3, -4), 0.99999994f)},
  };
  const int numChosen = static_cast<int>(sizeof chosen / sizeof chosen[0]);
  for (int i = -numChosen; i < 20000; i++) {
    const SbXfBox3f first = i < 0 ? chosen[i + numChosen].first : box(i % 7 == 0);
    const SbXfBox3f second = i < 0 ? chosen[i + numChosen].second : box(i % 5 == 0);
    if (first.isEmpty() || second.isEmpty() || first.isSingular() || second.isSingular()) continue;
    const SbXfBox3f a = mergedInto(first, second), b = mergedInto(second, first);
    const float volumeA = a.isEmpty() ? 0.0f : a.getVolume(), volumeB = b.isEmpty() ? 0.0f : b.getVolume();
    const SbXfBox3f &expected = std::fabs(volumeA) <= std::fabs(volumeB) ? a : b;

    SbXfBox3f got = first;
    got.extendBy(second);
    ASSERT_TRUE(same(got, expected)) << i;
  }
}
