/*
 * Checks view volumes and viewport regions against geometry simple enough to work out by hand.
 * Most view volume tests start from one of two fixed cameras, an orthographic box or a 90 degree
 * perspective, both at the origin looking along -z, and then query, narrow, move or transform a
 * copy. The viewport tests follow the conversion between window fractions and pixels, including
 * resizing and empty windows. Tolerances passed to equals on vectors bound the squared distance,
 * so 1e-12 means about 1e-6 in length.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SbBox3f.h"
#include "SbLine.h"
#include "SbViewVolume.h"
#include "SbViewportRegion.h"

namespace {

const float kHalfPi = 1.5707963f;

// The box spans -1 to 1 in x and y, and z from -1 down to -10, as the near and far distances are
// measured along -z. Width and height are 2 and depth is 9.
SbViewVolume unitOrthoVolume() {
  SbViewVolume v;
  v.ortho(-1, 1, -1, 1, 1, 10);
  return v;
}

// With a 90 degree field of view and aspect 1, the half width equals the distance from the eye: 1
// at the near plane, 50 at z = -50. The expected values below rest on this.
SbViewVolume perspectiveVolume() {
  SbViewVolume v;
  v.perspective(kHalfPi, 1, 1, 100);
  return v;
}

}  // namespace

TEST(SbViewVolumeTest, OrthoMatrix) {
  const SbMatrix m = unitOrthoVolume().getMatrix();
  // With near 1 and far 10, the depth scale is -2 / (10 - 1) and the offset -(10 + 1) / (10 - 1).
  // The offset stands in the fourth row because points are row vectors multiplied from the left.
  EXPECT_FLOAT_EQ(m[2][2], -2.0f / 9.0f);
  EXPECT_FLOAT_EQ(m[3][2], -11.0f / 9.0f);
  EXPECT_EQ(m[0][0], 1.0f);
  EXPECT_EQ(m[1][1], 1.0f);
  EXPECT_EQ(m[3][0], 0.0f);
  EXPECT_EQ(m[3][1], 0.0f);
  EXPECT_EQ(m[3][3], 1.0f);
  SbMatrix affine, proj;
  unitOrthoVolume().getMatrices(affine, proj);
  EXPECT_TRUE(affine.equals(SbMatrix::identity(), 0.0f));
}

TEST(SbViewVolumeTest, PerspectiveProjection) {
  const SbViewVolume v = perspectiveVolume();
  EXPECT_TRUE(v.getLowerLeft().equals(SbVec3f(-1, -1, -1), 1e-12f));
  EXPECT_TRUE(v.getLowerRight().equals(SbVec3f(1, -1, -1), 1e-12f));
  EXPECT_TRUE(v.getUpperLeft().equals(SbVec3f(-1, 1, -1), 1e-12f));

  SbVec3f p0, p1;
  v.projectPointToLine(SbVec2f(0.5f, 0.5f), p0, p1);
  EXPECT_TRUE(p0.equals(SbVec3f(0, 0, -1), 1e-10f)) << p0[2];
  EXPECT_TRUE(p1.equals(SbVec3f(0, 0, -100), 1e-6f)) << p1[2];
  SbLine line;
  // Screen points run from 0 to 1, so (1, 0.5) is the middle of the right edge. The ray goes
  // through (1, 0, -1), which normalises to the square root of 0.5 in x and -z.
  v.projectPointToLine(SbVec2f(1, 0.5f), line);
  SbVec3f dir = line.getDirection();
  EXPECT_TRUE(dir.equals(SbVec3f(std::sqrt(0.5f), 0, -std::sqrt(0.5f)), 1e-10f));

  SbVec3f s;
  v.projectToScreen(SbVec3f(0, 0, -1), s);
  EXPECT_TRUE(s.equals(SbVec3f(0.5f, 0.5f, -1), 1e-12f));
  v.projectToScreen(SbVec3f(0, 0, -100), s);
  EXPECT_NEAR(s[2], 1.0f, 1e-5f);

  EXPECT_TRUE(v.intersect(SbVec3f(0, 0, -50)));
  EXPECT_FALSE(v.intersect(SbVec3f(0, 0, -150)));
  EXPECT_FALSE(v.intersect(SbVec3f(0, 0, 1)));
  // At z = -50 the volume reaches only to x = 50.
  EXPECT_FALSE(v.intersect(SbVec3f(60, 0, -50)));
}

TEST(SbViewVolumeTest, PlanesPointsAndScale) {
  const SbViewVolume v = perspectiveVolume();
  EXPECT_TRUE(v.getSightPoint(10) == SbVec3f(0, 0, -10));
  // The plane's normal points back at the viewer, so a plane 10 in front of the eye lies at -10
  // along that normal.
  SbPlane p = v.getPlane(10);
  EXPECT_TRUE(p.getNormal() == SbVec3f(0, 0, 1));
  EXPECT_EQ(p.getDistanceFromOrigin(), -10.0f);
  EXPECT_TRUE(v.getPlanePoint(10, SbVec2f(1, 1)).equals(SbVec3f(10, 10, -10), 1e-8f));
  // The volume is 20 wide at distance 10, and half of that is 10. The orthographic volume is 2
  // wide at every depth, so a quarter gives 0.5.
  EXPECT_NEAR(v.getWorldToScreenScale(SbVec3f(0, 0, -10), 0.5f), 10.0f, 1e-4f);
  EXPECT_NEAR(unitOrthoVolume().getWorldToScreenScale(SbVec3f(0, 0, -5), 0.25f), 0.5f, 1e-5f);
  // A point at the projection point of an orthographic volume is measured
  // in the plane facing the viewer.
  EXPECT_NEAR(unitOrthoVolume().getWorldToScreenScale(SbVec3f(0, 0, 0), 0.25f), 0.5f, 1e-5f);

  // The flat box is 2 wide at z = -2, where the volume is 4 wide, hence half the screen in each
  // direction.
  SbVec2f size = v.projectBox(SbBox3f(-1, -1, -2, 1, 1, -2));
  EXPECT_TRUE(size.equals(SbVec2f(0.5f, 0.5f), 1e-10f));
  EXPECT_TRUE(v.zVector().equals(SbVec3f(0, 0, 1), 1e-12f));
}

TEST(SbViewVolumeTest, AlignRotation) {
  EXPECT_TRUE(unitOrthoVolume().getAlignRotation(FALSE) == SbRotation(0, 0, 0, 1));
  EXPECT_TRUE(unitOrthoVolume().getAlignRotation(TRUE).equals(SbRotation(0, 0, 0, 1), 1e-12f));
  // A camera turned upside down, and one lying on its side: the right-angle
  // form keeps the object's x axis along the screen's right edge.
  for (float angle : {3.1415927f, kHalfPi, -kHalfPi, 0.3f}) {
    SbViewVolume v = unitOrthoVolume();
    v.rotateCamera(SbRotation(SbVec3f(0, 0, 1), angle));
    const SbRotation r = v.getAlignRotation(TRUE);
    SbVec3f x, right = v.getLowerRight() - v.getLowerLeft();
    right.normalize();
    r.multVec(SbVec3f(1, 0, 0), x);
    // A rotation in right-angle steps can miss the screen's edge by up to 45 degrees, whose cosine
    // is about 0.707, so 0.7 is the bound. The free rotation below must match the edge itself.
    EXPECT_GT(x.dot(right), 0.7f) << angle;
    const SbRotation free = v.getAlignRotation(FALSE);
    free.multVec(SbVec3f(1, 0, 0), x);
    EXPECT_TRUE(x.equals(right, 1e-10f)) << angle;
  }
}

TEST(SbViewVolumeTest, NarrowAndZNarrow) {
  const SbViewVolume v = perspectiveVolume();
  // The arguments are depth fractions with 1 at the near plane and 0 at the far one, so (1, 0)
  // keeps the whole volume. With 0.5 the near plane moves to 1 + 0.5 * 9 = 5.5 in the orthographic
  // case.
  SbViewVolume same = v.zNarrow(1, 0);
  EXPECT_TRUE(same.getLowerLeft().equals(v.getLowerLeft(), 1e-12f));
  EXPECT_TRUE(same.getUpperLeft().equals(v.getUpperLeft(), 1e-12f));
  EXPECT_EQ(same.getNearDist(), v.getNearDist());
  EXPECT_EQ(same.getDepth(), v.getDepth());

  const SbViewVolume o = unitOrthoVolume();
  SbViewVolume half = o.zNarrow(0.5f, 0);
  EXPECT_FLOAT_EQ(half.getDepth(), 4.5f);
  EXPECT_FLOAT_EQ(half.getNearDist(), 5.5f);
  EXPECT_TRUE(half.getLowerLeft().equals(SbVec3f(-1, -1, -5.5f), 1e-10f));
  SbViewVolume ph = v.zNarrow(0.5f, 0);
  EXPECT_NEAR(ph.getLowerLeft()[2], -50.5f, 1e-4f);
  EXPECT_NEAR(ph.getLowerLeft()[0], -50.5f, 1e-3f);  // along the line from the eye

  // The fractions are left, bottom, right and top of the window: 0.25 of a width of 2 from -1
  // gives -0.5.
  SbViewVolume quarter = o.narrow(0.25f, 0.25f, 0.75f, 0.75f);
  EXPECT_TRUE(quarter.getLowerLeft().equals(SbVec3f(-0.5f, -0.5f, -1), 1e-12f));
  EXPECT_TRUE(quarter.getLowerRight().equals(SbVec3f(0.5f, -0.5f, -1), 1e-12f));
  EXPECT_TRUE(quarter.getUpperLeft().equals(SbVec3f(-0.5f, 0.5f, -1), 1e-12f));

  SbViewVolume s = o;
  s.scale(0.5f);
  EXPECT_TRUE(s.getLowerLeft().equals(SbVec3f(-0.5f, -0.5f, -1), 1e-12f));
  s = o;
  s.scaleWidth(2);
  EXPECT_FLOAT_EQ(s.getWidth(), 4.0f);
  EXPECT_FLOAT_EQ(s.getHeight(), 2.0f);
  s = o;
  s.scaleHeight(0.5f);
  EXPECT_FLOAT_EQ(s.getHeight(), 1.0f);
}

TEST(SbViewVolumeTest, MoveRotateTransform) {
  SbViewVolume v = perspectiveVolume();
  v.translateCamera(SbVec3f(0, 0, 10));
  EXPECT_TRUE(v.getProjectionPoint() == SbVec3f(0, 0, 10));
  // From the eye at z = 10 the volume now covers z = 9 down to -90, so the origin lies inside.
  EXPECT_TRUE(v.intersect(SbVec3f(0, 0, 0)));
  v.rotateCamera(SbRotation(SbVec3f(0, 1, 0), kHalfPi));  // now looking along -x, eye unchanged
  EXPECT_TRUE(v.getProjectionDirection().equals(SbVec3f(-1, 0, 0), 1e-12f));
  EXPECT_TRUE(v.getProjectionPoint() == SbVec3f(0, 0, 10));
  EXPECT_TRUE(v.intersect(SbVec3f(-20, 0, 10)));

  SbViewVolume t = unitOrthoVolume();
  SbMatrix m;
  // The scale doubles near distance, depth and width, to 2, 18 and 4; the translation alone moves
  // the projection point, which was at the origin.
  m.setTransform(SbVec3f(5, 0, 0), SbRotation::identity(), SbVec3f(2, 2, 2));
  t.transform(m);
  EXPECT_TRUE(t.getProjectionPoint() == SbVec3f(5, 0, 0));
  EXPECT_FLOAT_EQ(t.getNearDist(), 2.0f);
  EXPECT_FLOAT_EQ(t.getDepth(), 18.0f);
  EXPECT_FLOAT_EQ(t.getWidth(), 4.0f);
  SbMatrix cam = perspectiveVolume().getCameraSpaceMatrix();
  EXPECT_TRUE(cam.equals(SbMatrix::identity(), 1e-12f));
}

TEST(SbViewVolumeTest, SegmentAndBoxTests) {
  const SbViewVolume o = unitOrthoVolume();
  SbVec3f closest;
  EXPECT_TRUE(o.intersect(SbVec3f(-5, 0, -3), SbVec3f(5, 0, -3), closest));
  EXPECT_TRUE(closest.equals(SbVec3f(0, 0, -3), 1e-12f));
  // The line through this segment comes nearest the line of sight at x = 0, but the segment starts
  // at x = 2.
  EXPECT_FALSE(o.intersect(SbVec3f(2, 0, -3), SbVec3f(5, 0, -3), closest));  // closest point outside segment
  EXPECT_FALSE(o.intersect(SbVec3f(-5, 0, -30), SbVec3f(5, 0, -30), closest));

  EXPECT_TRUE(o.intersect(SbBox3f(-0.5f, -0.5f, -12, 0.5f, 0.5f, -8)));    // straddles the far plane
  EXPECT_FALSE(o.intersect(SbBox3f(-0.5f, -0.5f, -20, 0.5f, 0.5f, -12)));  // beyond
  EXPECT_FALSE(o.intersect(SbBox3f(2, -0.5f, -5, 3, 0.5f, -4)));           // right of it
  EXPECT_FALSE(o.intersect(SbBox3f(-0.5f, -0.5f, 0, 0.5f, 0.5f, 0.5f)));   // before the near plane
  const SbViewVolume p = perspectiveVolume();
  EXPECT_TRUE(p.intersect(SbBox3f(-1, -1, -60, 1, 1, -40)));
  EXPECT_FALSE(p.intersect(SbBox3f(30, -1, -20, 40, 1, -10)));
  EXPECT_FALSE(p.intersect(SbBox3f(-1, -1, -200, 1, 1, -150)));
  // The box is far wider than the volume, which reaches only about 99 to each side here, so no
  // corner lies inside. A test of corners alone would miss the overlap.
  EXPECT_TRUE(p.intersect(SbBox3f(-500, -500, -99, 500, 500, -98)));
}

TEST(SbViewportRegionTest, Defaults) {
  SbViewportRegion r;
  EXPECT_TRUE(r.getWindowSize() == SbVec2s(100, 100));
  EXPECT_TRUE(r.getViewportOrigin() == SbVec2f(0, 0));
  EXPECT_TRUE(r.getViewportSize() == SbVec2f(1, 1));
  EXPECT_TRUE(r.getViewportSizePixels() == SbVec2s(100, 100));
  EXPECT_EQ(r.getPixelsPerInch(), 72.0f);
  SbViewportRegion w(640, 480);
  EXPECT_FLOAT_EQ(w.getViewportAspectRatio(), 640.0f / 480.0f);
}

TEST(SbViewportRegionTest, ViewportFractionsAndPixels) {
  SbViewportRegion r(101, 101);
  r.setViewport(SbVec2f(0.25f, 0.25f), SbVec2f(0.5f, 0.5f));
  // A quarter of 101 is 25.25 and half is 50.5, which give 25 and 50 pixels. The fractions are
  // what is kept, so the resize below yields 50 and 100 without setting the viewport again.
  EXPECT_TRUE(r.getViewportOriginPixels() == SbVec2s(25, 25));
  EXPECT_TRUE(r.getViewportSizePixels() == SbVec2s(50, 50));
  r.setWindowSize(SbVec2s(200, 200));
  EXPECT_TRUE(r.getViewportOriginPixels() == SbVec2s(50, 50));
  EXPECT_TRUE(r.getViewportSizePixels() == SbVec2s(100, 100));

  SbViewportRegion full(50, 50);
  full.setWindowSize(SbVec2s(300, 200));
  EXPECT_TRUE(full.getViewportSizePixels() == SbVec2s(300, 200));
  full.setViewportPixels(SbVec2s(30, 20), SbVec2s(150, 100));
  EXPECT_TRUE(full.getViewportOrigin() == SbVec2f(0.1f, 0.1f));
  EXPECT_TRUE(full.getViewportSize() == SbVec2f(0.5f, 0.5f));

  SbViewportRegion s;
  // The viewport already fills the window, so doubling its width is clamped to the window. Halving
  // the height keeps it centred: the origin moves to (1 - 0.5) / 2 = 0.25.
  s.scaleWidth(2);
  EXPECT_EQ(s.getViewportOrigin()[0], 0.0f);
  EXPECT_EQ(s.getViewportSize()[0], 1.0f);
  s.scaleHeight(0.5f);
  EXPECT_EQ(s.getViewportOrigin()[1], 0.25f);
  EXPECT_TRUE(s.getViewportSizePixels() == SbVec2s(100, 50));

  SbViewportRegion a(10, 10), b(10, 10);
  b.setPixelsPerInch(100);
  // Equality leaves the pixels per inch out: a still has 72 and b has 100.
  EXPECT_TRUE(a == b);
}

TEST(SbViewportRegionTest, ZeroSizedWindowDoesNotDivideByZero) {
  SbViewportRegion r(0, 0);
  EXPECT_EQ(r.getViewportAspectRatio(), 1.0f);
  // Pixels cannot be turned into fractions of a window of size 0, so the viewport must stay the
  // full window. The later resize to 40 by 20 shows that it does.
  r.setViewportPixels(SbVec2s(5, 5), SbVec2s(10, 0));
  EXPECT_TRUE(std::isfinite(r.getViewportOrigin()[0]) && std::isfinite(r.getViewportSize()[1]));
  EXPECT_TRUE(r.getViewportSize() == SbVec2f(1, 1));
  EXPECT_EQ(r.getViewportAspectRatio(), 1.0f);
  r.setWindowSize(SbVec2s(40, 20));
  EXPECT_TRUE(r.getViewportSizePixels() == SbVec2s(40, 20));
}
