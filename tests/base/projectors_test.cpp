#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <type_traits>

#include "SbCylinderPlaneProjector.h"
#include "SbCylinderSectionProjector.h"
#include "SbCylinderSheetProjector.h"
#include "SbLineProjector.h"
#include "SbPlaneProjector.h"
#include "SbSpherePlaneProjector.h"
#include "SbSphereSectionProjector.h"
#include "SbSphereSheetProjector.h"

static_assert(std::has_virtual_destructor_v<SbProjector>);

namespace {

SbViewVolume orthoVolume() {
  SbViewVolume v;
  v.ortho(-1, 1, -1, 1, 1, 10);
  return v;
}

// Normalised position whose pick line under orthoVolume runs along -z
// through (x, y).
SbVec2f at(float x, float y) { return SbVec2f((x + 1) / 2, (y + 1) / 2); }

bool isIdentity(const SbRotation &r) { return r.equals(SbRotation(0, 0, 0, 1), 1e-12f); }

}  // namespace

TEST(SbProjectorTest, LineProjector) {
  SbLineProjector p;
  p.setViewVolume(orthoVolume());
  EXPECT_TRUE(p.project(SbVec2f(0.5f, 0.75f)).equals(SbVec3f(0, 0.5f, 0), 1e-10f));
  EXPECT_FALSE(p.lastProjectionMissed());
  SbVec3f v = p.getVector(SbVec2f(0.5f, 0.5f), SbVec2f(0.5f, 0.75f));
  EXPECT_TRUE(v.equals(SbVec3f(0, 0.5f, 0), 1e-10f));
  v = p.getVector(SbVec2f(0.5f, 1.0f));
  EXPECT_TRUE(v.equals(SbVec3f(0, 0.5f, 0), 1e-10f));

  // A working space scaled by 2: points come out in working units.
  SbMatrix s;
  s.setScale(2);
  p.setWorkingSpace(s);
  EXPECT_TRUE(p.project(SbVec2f(0.5f, 0.75f)).equals(SbVec3f(0, 0.25f, 0), 1e-10f));

  // A line parallel to the pick line: the last point, reported as a miss.
  p.setWorkingSpace(SbMatrix::identity());
  p.setStartPosition(SbVec3f(7, 8, 9));
  p.setLine(SbLine(SbVec3f(0, 0, 0), SbVec3f(0, 0, 1)));
  EXPECT_TRUE(p.project(SbVec2f(0.5f, 0.5f)) == SbVec3f(7, 8, 9));
  EXPECT_TRUE(p.lastProjectionMissed());
}

TEST(SbProjectorTest, PlaneProjector) {
  SbPlaneProjector p(FALSE);
  p.setViewVolume(orthoVolume());
  EXPECT_TRUE(p.project(SbVec2f(0.5f, 0.5f)).equals(SbVec3f(0, 0, 0), 1e-12f));
  EXPECT_TRUE(p.project(at(0.5f, -0.25f)).equals(SbVec3f(0.5f, -0.25f, 0), 1e-10f));
  EXPECT_TRUE(p.getVector(at(0, 0), at(0.5f, 0.5f)).equals(SbVec3f(0.5f, 0.5f, 0), 1e-10f));

  // The plane x = 0 seen edge-on: every pick line is parallel to it.
  SbPlaneProjector edge(SbPlane(SbVec3f(1, 0, 0), 0.0f), FALSE);
  edge.setViewVolume(orthoVolume());
  edge.setStartPosition(SbVec3f(1, 2, 3));
  EXPECT_TRUE(edge.project(SbVec2f(0.3f, 0.3f)) == SbVec3f(1, 2, 3));
  EXPECT_TRUE(edge.lastProjectionMissed());
  // Turned to face the viewer it works again.
  edge.setOrientToEye(TRUE);
  EXPECT_TRUE(edge.project(at(0.25f, 0.5f)).equals(SbVec3f(0.25f, 0.5f, 0), 1e-10f));
  EXPECT_FALSE(edge.lastProjectionMissed());

  std::unique_ptr<SbProjector> copy(edge.copy());
  EXPECT_TRUE(copy->project(at(0.25f, 0.5f)).equals(SbVec3f(0.25f, 0.5f, 0), 1e-10f));
}

TEST(SbProjectorTest, CylinderSectionProjector) {
  SbCylinderSectionProjector p(0.9f, FALSE);
  p.setViewVolume(orthoVolume());
  // On the strip: the cylinder point in front.
  SbVec3f q = p.project(at(0.3f, 0.4f));
  EXPECT_TRUE(q.equals(SbVec3f(0.3f, 0.4f, std::sqrt(1 - 0.09f)), 1e-10f));
  EXPECT_TRUE(p.isWithinTolerance(q));
  // Off the strip (and off the cylinder): pulled back to the strip's edge,
  // 0.9 from the plane line in the tolerance plane.
  q = p.project(at(0.95f, 0.0f));
  EXPECT_NEAR(q[0], 0.9f, 1e-6f);
  EXPECT_NEAR(q[2], std::sqrt(0.19f), 1e-6f);
  q = p.project(at(-1.0f, 0.2f));
  EXPECT_NEAR(q[0], -0.9f, 1e-6f);

  SbRotation r;
  p.projectAndGetRotation(at(0.2f, 0), r);
  p.projectAndGetRotation(at(0.2f, 0), r);
  EXPECT_TRUE(isIdentity(r));
  p.projectAndGetRotation(at(-0.2f, 0.3f), r);
  SbVec3f axis;
  float angle;
  r.getValue(axis, angle);
  EXPECT_TRUE(axis.equals(SbVec3f(0, -1, 0), 1e-10f));
  EXPECT_NEAR(angle, 2 * std::asin(0.2f), 1e-5f);
}

TEST(SbProjectorTest, CylinderPlaneAndSheetProjectors) {
  SbCylinderPlaneProjector plane(0.9f, FALSE);
  plane.setViewVolume(orthoVolume());
  SbVec3f q = plane.project(at(3, 1));  // beyond the strip: on the tolerance plane
  EXPECT_TRUE(q.equals(SbVec3f(3, 1, std::sqrt(0.19f)), 1e-10f));
  SbRotation r;
  plane.projectAndGetRotation(at(3, 0), r);
  plane.projectAndGetRotation(at(4, 0), r);  // rolling on the plane: angle = distance / radius
  SbVec3f axis;
  float angle;
  r.getValue(axis, angle);
  EXPECT_NEAR(angle, 1.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(axis[1]), 1.0f, 1e-6f);
  // From the strip onto the plane: a finite composite rotation.
  plane.projectAndGetRotation(at(0, 0), r);
  plane.projectAndGetRotation(at(2, 0), r);
  EXPECT_TRUE(std::isfinite(r.getValue()[3]));

  SbCylinderSheetProjector sheet(FALSE);
  sheet.setViewVolume(orthoVolume());
  q = sheet.project(at(0.5f, 0));
  EXPECT_TRUE(q.equals(SbVec3f(0.5f, 0, std::sqrt(0.75f)), 1e-10f));
  q = sheet.project(at(0.9f, 0));
  EXPECT_TRUE(q.equals(SbVec3f(0.9f, 0, 0.5f / 0.9f), 1e-10f));
  // Continuous where the sheet meets the cylinder.
  SbVec3f in = sheet.project(at(0.7071f, 0)), out = sheet.project(at(0.7072f, 0));
  EXPECT_TRUE(in.equals(out, 1e-6f));
  sheet.projectAndGetRotation(at(0.4f, 0), r);
  sheet.projectAndGetRotation(at(0.4f, 0), r);
  EXPECT_TRUE(isIdentity(r));
}

TEST(SbProjectorTest, SphereSheetProjector) {
  SbSphereSheetProjector p(SbSphere(SbVec3f(0, 0, 0), 1), FALSE);
  p.setViewVolume(orthoVolume());
  EXPECT_TRUE(p.project(at(0.9f, 0)).equals(SbVec3f(0.9f, 0, 0.5f / 0.9f), 1e-10f));
  EXPECT_TRUE(p.project(at(0.5f, 0)).equals(SbVec3f(0.5f, 0, std::sqrt(0.75f)), 1e-10f));
  // Beyond the sphere the sheet still gives a point.
  SbVec3f far = p.project(at(5, 5));
  EXPECT_TRUE(std::isfinite(far[2]) && far[2] > 0);

  SbRotation r;
  p.projectAndGetRotation(at(0.3f, 0.1f), r);
  p.projectAndGetRotation(at(0.3f, 0.1f), r);
  EXPECT_TRUE(r == SbRotation(0, 0, 0, 1));
  EXPECT_TRUE(p.getRotation(SbVec3f(0, 0, 1), SbVec3f(0, 0, 1)) == SbRotation(0, 0, 0, 1));
  EXPECT_TRUE(p.getRotation(SbVec3f(-2, 0, 0), SbVec3f(2, 0, 0)) == SbRotation(0, 0, 0, 1));
  // A quarter turn about y carries (0, 0, 1) to (1, 0, 0).
  SbRotation quarter = p.getRotation(SbVec3f(0, 0, 1), SbVec3f(1, 0, 0));
  SbVec3f moved;
  quarter.multVec(SbVec3f(0, 0, 1), moved);
  EXPECT_TRUE(moved.equals(SbVec3f(1, 0, 0), 1e-10f));

  std::unique_ptr<SbProjector> copy(p.copy());
  EXPECT_TRUE(copy->project(at(0.5f, 0)).equals(SbVec3f(0.5f, 0, std::sqrt(0.75f)), 1e-10f));
}

TEST(SbProjectorTest, SphereSectionProjector) {
  SbSphereSectionProjector p(0.9f, FALSE);
  p.setViewVolume(orthoVolume());
  const float planeZ = std::sqrt(0.19f);
  EXPECT_TRUE(p.isWithinTolerance(SbVec3f(0.898f, 0, planeZ)));
  EXPECT_FALSE(p.isWithinTolerance(SbVec3f(0.8995f, 0, planeZ)));  // the 0.001 margin
  EXPECT_FALSE(p.isWithinTolerance(SbVec3f(0, 0.95f, planeZ)));

  // Inside the circle: the sphere point. Outside: the tolerance plane.
  EXPECT_TRUE(p.project(at(0.3f, 0.4f)).equals(SbVec3f(0.3f, 0.4f, std::sqrt(0.75f)), 1e-10f));
  EXPECT_TRUE(p.project(at(2, 0)).equals(SbVec3f(2, 0, planeZ), 1e-10f));

  // Two points inside: the rotation between their vectors from the center.
  const SbVec3f a(0.3f, 0, std::sqrt(0.91f)), b(0, 0.3f, std::sqrt(0.91f));
  EXPECT_TRUE(p.getRotation(a, b).equals(SbRotation(a, b), 1e-12f));
  // Two points outside with radial factor 0: a spin about the plane direction.
  SbVec3f axis;
  float angle;
  p.getRotation(SbVec3f(2, 0, planeZ), SbVec3f(0, 3, planeZ)).getValue(axis, angle);
  EXPECT_TRUE(axis.equals(SbVec3f(0, 0, 1), 1e-10f));
  EXPECT_NEAR(angle, 1.5707963f, 1e-5f);

  SbRotation r;
  p.projectAndGetRotation(at(0.2f, 0.1f), r);
  p.projectAndGetRotation(at(0.2f, 0.1f), r);
  EXPECT_TRUE(isIdentity(r));

  SbSpherePlaneProjector plane(0.9f, FALSE);
  plane.setViewVolume(orthoVolume());
  EXPECT_TRUE(plane.project(at(2, 1)).equals(SbVec3f(2, 1, planeZ), 1e-10f));
  plane.getRotation(SbVec3f(2, 0, planeZ), SbVec3f(3, 0, planeZ)).getValue(axis, angle);
  EXPECT_NEAR(angle, 1.0f, 1e-5f);  // rolling: distance / radius
  EXPECT_TRUE(axis.equals(SbVec3f(0, 1, 0), 1e-10f));
}

TEST(SbProjectorTest, PerspectiveOrientToEye) {
  SbViewVolume v;
  v.perspective(1.5707963f, 1, 1, 100);
  v.translateCamera(SbVec3f(0, 0, 5));
  SbSphereSheetProjector p;  // orient to eye: the plane faces the eye
  p.setViewVolume(v);
  SbVec3f q = p.project(SbVec2f(0.5f, 0.5f));
  EXPECT_TRUE(q.equals(SbVec3f(0, 0, 1), 1e-10f));
  EXPECT_TRUE(p.isPointInFront(q));
  EXPECT_FALSE(p.isPointInFront(SbVec3f(0, 0, -1)));
  // The working space moves the sphere: the projector sees it through the
  // inverse.
  SbMatrix t;
  t.setTranslate(SbVec3f(0, 0, -2));
  p.setWorkingSpace(t);
  q = p.project(SbVec2f(0.5f, 0.5f));
  EXPECT_TRUE(q.equals(SbVec3f(0, 0, 1), 1e-10f));
}
