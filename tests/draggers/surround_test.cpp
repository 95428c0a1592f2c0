// The anti-squish and surround-scale transformation nodes: the unsquished
// matrix for each sizing, and fitting a box around a container.
#include <gtest/gtest.h>

#include <cmath>

#include "SbRotation.h"
#include "SoAntiSquish.h"
#include "SoCoordinate3.h"
#include "SoCube.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoInteraction.h"
#include "SoPath.h"
#include "SoPointSet.h"
#include "SoSeparator.h"
#include "SoSurroundScale.h"
#include "SoTranslation.h"

namespace {

// Checks the matrices two nodes produce, either by passing a matrix straight to
// getUnsquishedMatrix or by applying a SoGetMatrixAction to a path that ends in the node. The
// surround-scale tests share Scene, whose two points fix the box to be fitted. The traversal is
// what makes that node measure its container, so fields are set before it and the cached scale and
// translation are read after it. Inventor is initialised before each test, because nodes may be
// created only after that.
class SurroundTest : public ::testing::Test {
 protected:
  void SetUp() override { SoInteraction::init(); }
};

SbMatrix scaleMatrix(const SbVec3f &s) {
  SbMatrix m;
  m.setScale(s);
  return m;
}

SbMatrix translateMatrix(const SbVec3f &t) {
  SbMatrix m;
  m.setTranslate(t);
  return m;
}

// Compares all sixteen elements by absolute difference, and a failure names the row and column.
void expectNear(const SbMatrix &a, const SbMatrix &b, float eps = 1e-5f) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(a[i][j], b[i][j], eps) << i << "," << j;
}

TEST_F(SurroundTest, AntiSquishGivesAUniformScaleForEachSizing) {
  // The expected value is the single factor that replaces all three source factors. For (1, 2, 4)
  // the average is (1 + 2 + 4) / 3 and the diagonal is sqrt(1 + 4 + 16) = sqrt(21).
  struct Case {
    int sizing;
    SbVec3f source;
    float expected;
  } cases[] = {
      {SoAntiSquish::AVERAGE_DIMENSION, SbVec3f(1, 2, 4), 7.0f / 3.0f},
      {SoAntiSquish::BIGGEST_DIMENSION, SbVec3f(1, 2, 4), 4.0f},
      {SoAntiSquish::SMALLEST_DIMENSION, SbVec3f(1, 2, 4), 1.0f},
      {SoAntiSquish::LONGEST_DIAGONAL, SbVec3f(1, 1, 1), std::sqrt(3.0f)},
      {SoAntiSquish::LONGEST_DIAGONAL, SbVec3f(1, 2, 4), std::sqrt(21.0f)},
  };
  SoAntiSquish *a = new SoAntiSquish;
  a->ref();
  for (const Case &c : cases) {
    a->sizing = c.sizing;
    SbMatrix inv;
    SbMatrix m = a->getUnsquishedMatrix(scaleMatrix(c.source), TRUE, inv);
    SCOPED_TRACE(c.sizing);
    expectNear(m, scaleMatrix(SbVec3f(c.expected, c.expected, c.expected)));
    // The inverse comes back through the third argument and must belong to the matrix returned by
    // the same call.
    expectNear(m * inv, SbMatrix::identity());
  }
  a->unref();
}

TEST_F(SurroundTest, AntiSquishKeepsRotationAndTranslationInTraversals) {
  SbRotation rot(SbVec3f(0, 0, 1), 0.5f);
  SbMatrix rm;
  rot.getValue(rm);
  // Squashed, rotated, moved.
  SbMatrix source = scaleMatrix(SbVec3f(1, 2, 4)) * rm * translateMatrix(SbVec3f(3, -1, 2));

  SoSeparator *root = new SoSeparator;
  root->ref();
  SoAntiSquish *a = new SoAntiSquish;
  a->sizing = SoAntiSquish::BIGGEST_DIMENSION;
  root->addChild(a);
  SbMatrix inv;
  SbMatrix m = a->getUnsquishedMatrix(source, TRUE, inv);
  // Only the scale part changes: the biggest of 1, 2 and 4 is used on all three axes, while
  // rotation and translation stay as they were.
  expectNear(m, scaleMatrix(SbVec3f(4, 4, 4)) * rm * translateMatrix(SbVec3f(3, -1, 2)));
  expectNear(m * inv, SbMatrix::identity());

  // Through a get-matrix action the node answers the same for the identity.
  SoGetMatrixAction gma(SbViewportRegion(100, 100));
  SoPath *p = new SoPath(root);
  p->ref();
  p->append(a);
  gma.apply(p);
  expectNear(gma.getMatrix(), SbMatrix::identity());
  p->unref();
  root->unref();
}

// root: Separator { Coordinate3 points; PointSet; Separator { SurroundScale } }
// with the container being the root (2 levels up from the surround node).
struct Scene {
  SoSeparator *root = new SoSeparator;
  SoCoordinate3 *coords = new SoCoordinate3;
  SoSurroundScale *ss = new SoSurroundScale;
  SoPath *path = nullptr;
  Scene(const SbVec3f &a, const SbVec3f &b) {
    root->ref();
    coords->point.set1Value(0, a);
    coords->point.set1Value(1, b);
    root->addChild(coords);
    // The coordinates alone have no extent; the point set is the shape that gives the container a
    // bounding box.
    root->addChild(new SoPointSet);
    SoSeparator *inner = new SoSeparator;
    root->addChild(inner);
    inner->addChild(ss);
    path = new SoPath(root);
    path->ref();
    path->append(inner);
    path->append(ss);
    // The path is root, inner, ss, so two steps up from ss is the root.
    ss->numNodesUpToContainer = 2;
    ss->numNodesUpToReset = 2;  // not below the container count: no reset path
  }
  ~Scene() {
    path->unref();
    root->unref();
  }
  // Each call traverses the path with a new action. Some tests ignore the result and call it only
  // so that the node measures its container.
  SbMatrix matrix() {
    SoGetMatrixAction gma(SbViewportRegion(100, 100));
    gma.apply(path);
    return gma.getMatrix();
  }
};

TEST_F(SurroundTest, SurroundScaleFitsTheContainersBox) {
  Scene s(SbVec3f(0, 0, 0), SbVec3f(2, 4, 0));
  SbMatrix m = s.matrix();
  // The box is 2 by 4 by 0, so its half sizes are (1, 2, 0), with length sqrt(5). The flat z axis
  // is expected to get a hundredth of that, about 0.022, instead of zero.
  float floor = 0.01f * std::sqrt(5.0f);
  EXPECT_TRUE(s.ss->isCacheOK());
  EXPECT_NEAR(s.ss->getCachedScale()[0], 1.0f, 1e-6f);
  EXPECT_NEAR(s.ss->getCachedScale()[1], 2.0f, 1e-6f);
  EXPECT_NEAR(s.ss->getCachedScale()[2], floor, 1e-6f);
  EXPECT_EQ(s.ss->getCachedTranslation(), SbVec3f(1, 2, 0));
  expectNear(m, scaleMatrix(SbVec3f(1, 2, floor)) * translateMatrix(SbVec3f(1, 2, 0)));

  // The unit box below the node maps onto the container's box.
  SbVec3f lo, hi;
  m.multVecMatrix(SbVec3f(-1, -1, -1), lo);
  m.multVecMatrix(SbVec3f(1, 1, 1), hi);
  EXPECT_NEAR(lo[0], 0, 1e-5f);
  EXPECT_NEAR(lo[1], 0, 1e-5f);
  EXPECT_NEAR(hi[0], 2, 1e-5f);
  EXPECT_NEAR(hi[1], 4, 1e-5f);
}

TEST_F(SurroundTest, SurroundScaleKeepsItsMeasureUntilInvalidated) {
  Scene s(SbVec3f(0, 0, 0), SbVec3f(2, 4, 0));
  s.matrix();
  s.coords->point.set1Value(1, SbVec3f(4, 8, 0));
  // The container's box now has its centre at (2, 4, 0), but this traversal still uses the first
  // measure.
  s.matrix();
  EXPECT_EQ(s.ss->getCachedTranslation(), SbVec3f(1, 2, 0));
  s.ss->invalidate();
  EXPECT_FALSE(s.ss->isCacheOK());
  // Invalidating only drops the measure; this traversal takes the new one, with a half height of 8
  // / 2 = 4.
  s.matrix();
  EXPECT_EQ(s.ss->getCachedTranslation(), SbVec3f(2, 4, 0));
  EXPECT_NEAR(s.ss->getCachedScale()[1], 4.0f, 1e-6f);
}

TEST_F(SurroundTest, ASinglePointContainerGivesFiniteMatrices) {
  Scene s(SbVec3f(1, 2, 3), SbVec3f(1, 2, 3));
  // The action is kept here, not hidden in matrix(), because its inverse is checked too.
  SoGetMatrixAction gma(SbViewportRegion(100, 100));
  gma.apply(s.path);
  EXPECT_EQ(s.ss->getCachedScale(), SbVec3f(0, 0, 0));
  // A box without size has no reciprocal scale, so zeros are expected here in place of infinities.
  EXPECT_EQ(s.ss->getCachedInvScale(), SbVec3f(0, 0, 0));
  EXPECT_EQ(s.ss->getCachedTranslation(), SbVec3f(1, 2, 3));
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      EXPECT_TRUE(std::isfinite(gma.getMatrix()[i][j])) << i << j;
      EXPECT_TRUE(std::isfinite(gma.getInverse()[i][j])) << i << j;
    }
}

TEST_F(SurroundTest, WithoutTranslationsTheSurroundScaleOnlyScales) {
  // The flag is static and so shared by every surround node; it is put back right after the
  // traversal so that later tests see the old value.
  const int saved = SoSurroundScale::doTranslations;
  SoSurroundScale::doTranslations = FALSE;
  Scene s(SbVec3f(0, 0, 0), SbVec3f(2, 4, 0));
  const SbMatrix m = s.matrix();
  SoSurroundScale::doTranslations = saved;
  EXPECT_EQ(s.ss->getCachedTranslation(), SbVec3f(0, 0, 0));
  EXPECT_NEAR(m[3][0], 0.0f, 1e-6f);
  EXPECT_NEAR(m[3][1], 0.0f, 1e-6f);
  EXPECT_NEAR(m[0][0], 1.0f, 1e-6f);
  EXPECT_NEAR(m[1][1], 2.0f, 1e-6f);
}

TEST_F(SurroundTest, AntiSquishPassesAFlatMatrixAndAnUnknownSizingKeepsScaleOne) {
  SoAntiSquish *as = new SoAntiSquish;
  as->ref();
  SbMatrix inverse;
  SbMatrix flat = scaleMatrix(SbVec3f(2, 0, 1));  // cannot be factored into a rotation and scale
  // Row 3 holds the translation, as vectors are multiplied from the left.
  flat[3][0] = 5;
  const SbMatrix out = as->getUnsquishedMatrix(flat, TRUE, inverse);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_TRUE(std::isfinite(out[i][j])) << i << j;
  as->sizing.setValue(7);
  const SbMatrix keep = as->getUnsquishedMatrix(scaleMatrix(SbVec3f(2, 3, 4)), FALSE, inverse);
  // With a factor of 1 on each axis and no rotation or translation in the source, the identity is
  // left.
  expectNear(keep, SbMatrix::identity());
  as->unref();
}

TEST_F(SurroundTest, SurroundScaleWithoutAValidContainerIsTheIdentity) {
  // The path holds three nodes, so 3 steps up would go past the root; 0 and -1 name no node above
  // the surround node.
  for (int c : {0, -1, 3}) {
    Scene s(SbVec3f(0, 0, 0), SbVec3f(2, 4, 0));
    s.ss->numNodesUpToContainer = c;
    SCOPED_TRACE(c);
    expectNear(s.matrix(), SbMatrix::identity());
    EXPECT_FALSE(s.ss->isCacheOK());
  }
}

TEST_F(SurroundTest, SurroundScaleResetPathMeasuresOnlyWhatFollows) {
  // The reset node is the surround node itself (0 levels up): the points
  // before it are dropped, the cube after it alone is measured.
  Scene s(SbVec3f(10, 10, 10), SbVec3f(20, 20, 20));
  // Zero is below the container count of 2, so the reset takes effect.
  s.ss->numNodesUpToReset = 0;
  SoSeparator *inner = static_cast<SoSeparator *>(s.path->getNode(1));
  SoTranslation *t = new SoTranslation;
  t->translation = SbVec3f(5, 0, 0);
  inner->addChild(t);
  inner->addChild(new SoCube);
  s.matrix();
  // The default cube reaches from -1 to 1 and is moved by 5 in x. Had the points counted too, the
  // box would span 4 to 20 in x, with its centre at 12.
  EXPECT_EQ(s.ss->getCachedTranslation(), SbVec3f(5, 0, 0));
  EXPECT_EQ(s.ss->getCachedScale(), SbVec3f(1, 1, 1));
}

}  // namespace
