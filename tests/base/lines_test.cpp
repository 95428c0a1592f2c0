/*
 * Checks lines, planes, spheres and cylinders against small cases whose answers can be worked out
 * by hand. Intersection calls return a truth value and hand points back through output arguments,
 * so the tests look at both, including which outputs stay untouched. Lines are built from two
 * points, the second giving only the direction, and whether hits behind the first point count
 * differs from shape to shape.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SbBox3f.h"
#include "SbCylinder.h"
#include "SbLine.h"
#include "SbMatrix.h"
#include "SbPlane.h"
#include "SbRotation.h"
#include "SbSphere.h"

namespace {

// A value that no expected result takes. Outputs are preset to it, so finding it afterwards shows
// that the call wrote nothing.
const SbVec3f kUnset(-999, -999, -999);

}  // namespace

TEST(SbLineTest, ConstructionAndClosestPoints) {
  SbLine l(SbVec3f(0, 0, 0), SbVec3f(0, 0, 5));
  EXPECT_TRUE(l.getDirection() == SbVec3f(0, 0, 1));
  // Two equal points have no direction; the result must be the zero vector, not the NaN of a
  // division by zero length.
  SbLine degenerate(SbVec3f(1, 2, 3), SbVec3f(1, 2, 3));
  EXPECT_TRUE(degenerate.getDirection() == SbVec3f(0, 0, 0));
  EXPECT_TRUE(l.getClosestPoint(SbVec3f(3, 4, 2)) == SbVec3f(0, 0, 2));

  // Skew lines: the x axis, and a line along y at x = 3, z = 5. Their common perpendicular runs
  // from (3, 0, 0) to (3, 0, 5).
  SbLine x(SbVec3f(0, 0, 0), SbVec3f(1, 0, 0)), y(SbVec3f(3, 0, 5), SbVec3f(3, 1, 5));
  SbVec3f a = kUnset, b = kUnset;
  ASSERT_TRUE(x.getClosestPoints(y, a, b));
  // The tolerance of equals is compared with the squared distance, so 1e-12 allows the points to
  // be about 1e-6 apart.
  EXPECT_TRUE(a.equals(SbVec3f(3, 0, 0), 1e-12f));
  EXPECT_TRUE(b.equals(SbVec3f(3, 0, 5), 1e-12f));

  SbLine parallel(SbVec3f(0, 1, 0), SbVec3f(2, 1, 0));
  // Parallel lines have no unique closest pair; the call must return FALSE and leave both outputs
  // alone.
  a = b = kUnset;
  EXPECT_FALSE(x.getClosestPoints(parallel, a, b));
  EXPECT_TRUE(a == kUnset && b == kUnset);
}

TEST(SbLineTest, TriangleHit) {
  const SbVec3f p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
  SbLine down(SbVec3f(0.2f, 0.2f, 1), SbVec3f(0.2f, 0.2f, 0));
  SbVec3f pt, bary;
  SbBool front = TRUE;
  ASSERT_TRUE(down.intersect(p0, p1, p2, pt, bary, front));
  // The weights follow the order of the vertices as passed: 0.2 for p1, 0.2 for p2 and the
  // remaining 1 - 0.2 - 0.2 = 0.6 for p0.
  EXPECT_TRUE(bary.equals(SbVec3f(0.6f, 0.2f, 0.2f), 1e-12f));
  // The right-hand normal of p0, p1, p2 is +z and the line runs along -z, against it: front is
  // FALSE. Swapping two vertices below turns the normal round, and front becomes TRUE.
  EXPECT_FALSE(front);
  EXPECT_TRUE(pt.equals(SbVec3f(0.2f, 0.2f, 0), 1e-12f));
  ASSERT_TRUE(down.intersect(p0, p2, p1, pt, bary, front));
  EXPECT_TRUE(front);
  EXPECT_TRUE(bary.equals(SbVec3f(0.6f, 0.2f, 0.2f), 1e-12f));

  // Edges and vertices belong to the triangle. (0.6, 0.6) is outside because the two weights sum
  // to 1.2, and x = -0.01 gives a negative weight.
  struct Case {
    SbVec3f from;
    bool hit;
  } cases[] = {
      {SbVec3f(0, 0, 1), true},    {SbVec3f(0.5f, 0.5f, 1), true},  // vertex and hypotenuse
      {SbVec3f(0.5f, 0, 1), true}, {SbVec3f(0.6f, 0.6f, 1), false}, {SbVec3f(-0.01f, 0.5f, 1), false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(static_cast<bool>(SbLine(c.from, c.from - SbVec3f(0, 0, 1)).intersect(p0, p1, p2, pt, bary, front)),
              c.hit)
        << c.from[0] << "," << c.from[1];
  // Behind the line's position, parallel, degenerate.
  EXPECT_FALSE(SbLine(SbVec3f(0.2f, 0.2f, -1), SbVec3f(0.2f, 0.2f, -2)).intersect(p0, p1, p2, pt, bary, front));
  EXPECT_FALSE(SbLine(SbVec3f(0.2f, 0.2f, 1), SbVec3f(1.2f, 0.2f, 1)).intersect(p0, p1, p2, pt, bary, front));
  // The three points lie on the x axis, so the triangle has no area and no normal.
  EXPECT_FALSE(down.intersect(p0, p1, SbVec3f(2, 0, 0), pt, bary, front));
  // A triangle in the yz plane picks the (y, z) projection.
  ASSERT_TRUE(SbLine(SbVec3f(5, 0.25f, 0.25f), SbVec3f(4, 0.25f, 0.25f))
                  .intersect(SbVec3f(1, 0, 0), SbVec3f(1, 1, 0), SbVec3f(1, 0, 1), pt, bary, front));
  // The line meets the plane x = 1 at y = z = 0.25, which leaves a weight of 0.5 for the first
  // vertex.
  EXPECT_TRUE(pt.equals(SbVec3f(1, 0.25f, 0.25f), 1e-12f));
  EXPECT_TRUE(bary.equals(SbVec3f(0.5f, 0.25f, 0.25f), 1e-12f));
}

TEST(SbLineTest, BoxEnterExit) {
  SbBox3f box(-1, -1, -1, 1, 1, 1);
  SbVec3f enter = kUnset, exit = kUnset;
  ASSERT_TRUE(SbLine(SbVec3f(0.3f, 0.2f, 5), SbVec3f(0.3f, 0.2f, 4)).intersect(box, enter, exit));
  EXPECT_TRUE(enter.equals(SbVec3f(0.3f, 0.2f, 1), 1e-12f));
  EXPECT_TRUE(exit.equals(SbVec3f(0.3f, 0.2f, -1), 1e-12f));

  enter = exit = kUnset;
  // From the center along (1, 0.5, 0) the x face is reached first, at y = 0.5.
  ASSERT_TRUE(SbLine(SbVec3f(0, 0, 0), SbVec3f(1, 0.5f, 0)).intersect(box, enter, exit));
  EXPECT_TRUE(enter == kUnset);  // started inside: only exit
  EXPECT_TRUE(exit.equals(SbVec3f(1, 0.5f, 0), 1e-12f));

  enter = exit = kUnset;
  ASSERT_TRUE(SbLine(SbVec3f(-5, 0.1f, 0.2f), SbVec3f(0, 0.1f, 0.2f)).intersect(box, enter, exit));
  EXPECT_TRUE(enter.equals(SbVec3f(-1, 0.1f, 0.2f), 1e-12f));
  EXPECT_TRUE(exit.equals(SbVec3f(1, 0.1f, 0.2f), 1e-12f));

  EXPECT_FALSE(SbLine(SbVec3f(5, 5, 5), SbVec3f(5, 5, 4)).intersect(box, enter, exit));
  // Minimum above maximum marks an empty box; it is not hit even though the line passes through
  // the corner values.
  EXPECT_FALSE(SbLine(SbVec3f(0, 0, 5), SbVec3f(0, 0, 4)).intersect(SbBox3f(1, 1, 1, 0, 0, 0), enter, exit));
}

TEST(SbLineTest, ToleranceTests) {
  // The first argument of these calls has two meanings. Negative, its size is a fixed distance
  // from the line: 0.4 passes for -0.5 and 0.6 does not. Positive, it limits the distance divided
  // by the depth along the line, so the accepted region widens with depth.
  SbLine l(SbVec3f(0, 0, 0), SbVec3f(0, 0, -1));
  EXPECT_TRUE(l.intersect(-0.5f, SbVec3f(0.4f, 0, -3)));
  EXPECT_FALSE(l.intersect(-0.5f, SbVec3f(0.6f, 0, -3)));
  EXPECT_FALSE(l.intersect(-0.5f, SbVec3f(0.0f, 0, 3)));  // behind
  EXPECT_TRUE(l.intersect(0.11f, SbVec3f(1, 0, -10)));    // ratio 0.1
  EXPECT_FALSE(l.intersect(0.09f, SbVec3f(1, 0, -10)));
  EXPECT_TRUE(l.intersect(-1e-6f, SbVec3f(0, 0, -7)));  // exactly on the line

  SbVec3f pt;
  // The segment passes the line at (0.3, 0, -2), a distance of 0.3, which is within 0.5.
  EXPECT_TRUE(l.intersect(-0.5f, SbVec3f(0.3f, -1, -2), SbVec3f(0.3f, 1, -2), pt));
  EXPECT_TRUE(pt.equals(SbVec3f(0.3f, 0, -2), 1e-12f));
  // The nearest point is the end at y = 1, about 1.04 away. The call fails but still writes that
  // point, unlike the closest-points call for parallel lines.
  EXPECT_FALSE(l.intersect(-0.5f, SbVec3f(0.3f, 1, -2), SbVec3f(0.3f, 2, -2), pt));
  EXPECT_TRUE(pt.equals(SbVec3f(0.3f, 1, -2), 1e-12f));  // clamped to the end

  // The box comes no nearer to the line than 1, at depths from 4 to 6. So 0.5 is too small and 1.5
  // is enough, while as a ratio the best is 1 / 4 = 0.25, between 0.1 and 0.3.
  SbBox3f box(1, -1, -6, 2, 1, -4);
  EXPECT_FALSE(l.intersect(-0.5f, box));
  EXPECT_TRUE(l.intersect(-1.5f, box));
  EXPECT_TRUE(l.intersect(0.3f, box));
  EXPECT_FALSE(l.intersect(0.1f, box));
  // A default box is empty and must be refused however wide the tolerance.
  EXPECT_FALSE(l.intersect(1.0f, SbBox3f()));
}

TEST(SbPlaneTest, ConstructionAndTests) {
  SbPlane p(SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(0, 1, 0));
  EXPECT_TRUE(p.getNormal() == SbVec3f(0, 0, 1));
  EXPECT_EQ(p.getDistanceFromOrigin(), 0.0f);
  // Collinear points define no plane; the normal becomes zero instead of NaN.
  SbPlane line(SbVec3f(0, 0, 0), SbVec3f(1, 0, 0), SbVec3f(2, 0, 0));
  EXPECT_TRUE(line.getNormal() == SbVec3f(0, 0, 0));
  // A point on the plane counts as inside the half space.
  EXPECT_TRUE(p.isInHalfSpace(SbVec3f(5, 5, 0)));
  EXPECT_FALSE(p.isInHalfSpace(SbVec3f(5, 5, -0.001f)));
  // The normal is brought to unit length first, so the distance is (0, 0, 1) . (1, 1, 2) = 2, not
  // 6.
  SbPlane q(SbVec3f(0, 0, 3), SbVec3f(1, 1, 2));
  EXPECT_EQ(q.getDistanceFromOrigin(), 2.0f);
  q.offset(1);
  EXPECT_EQ(q.getDistanceFromOrigin(), 3.0f);
  // Only the normal is normalized; the distance given with it is taken as it stands and not
  // divided by 2.
  EXPECT_TRUE(SbPlane(SbVec3f(0, 2, 0), 1.5f) == SbPlane(SbVec3f(0, 1, 0), 1.5f));

  SbVec3f hit = kUnset;
  ASSERT_TRUE(p.intersect(SbLine(SbVec3f(0, 0, 1), SbVec3f(0, 0, 2)), hit));
  EXPECT_TRUE(hit == SbVec3f(0, 0, 0));  // behind the position still counts
  hit = kUnset;
  // The line runs parallel to the plane at height 1, so there is no hit and the output keeps its
  // preset value.
  EXPECT_FALSE(p.intersect(SbLine(SbVec3f(0, 0, 1), SbVec3f(1, 0, 1)), hit));
  EXPECT_TRUE(hit == kUnset);
}

TEST(SbPlaneTest, TransformKeepsPlanePerpendicular) {
  // The plane x + y = 1 under a scale of (2, 1, 1) is the plane x/2 + y = 1:
  // its points (2, 0, z) and (0, 1, z) must lie on the result.
  SbPlane p(SbVec3f(1, 1, 0), SbVec3f(1, 0, 0));
  SbMatrix s;
  s.setScale(SbVec3f(2, 1, 1));
  p.transform(s);
  for (const SbVec3f &pt : {SbVec3f(2, 0, 0), SbVec3f(0, 1, 3), SbVec3f(1, 0.5f, -2)})
    EXPECT_NEAR(p.getNormal().dot(pt), p.getDistanceFromOrigin(), 1e-6f);
  // The scaled normal (0.5, 1, 0) has length 1.118, so transform has to normalize it and adjust
  // the distance to match.
  EXPECT_NEAR(p.getNormal().length(), 1.0f, 1e-6f);

  // Rigid motion: rotate the plane z = 1 a quarter turn about x and move it.
  SbPlane z1(SbVec3f(0, 0, 1), 1.0f);
  SbMatrix m;
  m.setTransform(SbVec3f(0, 5, 0), SbRotation(SbVec3f(1, 0, 0), 1.5707963f), SbVec3f(1, 1, 1));
  z1.transform(m);
  // The quarter turn takes the normal +z to -y. The plane's point (0, 0, 1) goes to (0, -1, 0) and
  // then to (0, 4, 0), so the distance is -4.
  EXPECT_TRUE(z1.getNormal().equals(SbVec3f(0, -1, 0), 1e-12f));
  EXPECT_NEAR(z1.getDistanceFromOrigin(), -4.0f, 1e-5f);
}

TEST(SbSphereTest, Intersections) {
  SbSphere unit(SbVec3f(0, 0, 0), 1);
  SbLine l(SbVec3f(0, 0, 5), SbVec3f(0, 0, 4));
  SbVec3f enter, exit, one;
  ASSERT_TRUE(unit.intersect(l, enter, exit));
  EXPECT_TRUE(enter == SbVec3f(0, 0, 1));
  EXPECT_TRUE(exit == SbVec3f(0, 0, -1));
  // The single-point form gives the first hit in front of the line's position: the entry from
  // outside, the exit from inside.
  ASSERT_TRUE(unit.intersect(l, one));
  EXPECT_TRUE(one == SbVec3f(0, 0, 1));
  ASSERT_TRUE(unit.intersect(SbLine(SbVec3f(0, 0, 0), SbVec3f(0, 0, -1)), one));
  EXPECT_TRUE(one == SbVec3f(0, 0, -1));
  EXPECT_FALSE(unit.intersect(SbLine(SbVec3f(0, 0, -2), SbVec3f(0, 0, -3)), one));  // both behind
  EXPECT_FALSE(unit.intersect(SbLine(SbVec3f(2, 0, 5), SbVec3f(2, 0, 4)), enter, exit));

  SbSphere s;
  // The sphere goes through the corners: half the diagonal of a cube with edge 2 is the square
  // root of 3.
  s.circumscribe(SbBox3f(0, 0, 0, 2, 2, 2));
  EXPECT_TRUE(s.getCenter() == SbVec3f(1, 1, 1));
  EXPECT_FLOAT_EQ(s.getRadius(), std::sqrt(3.0f));
}

TEST(SbCylinderTest, Intersections) {
  SbCylinder c;
  EXPECT_TRUE(c.getAxis().getDirection() == SbVec3f(0, 1, 0));
  EXPECT_EQ(c.getRadius(), 1.0f);
  SbVec3f enter, exit, one;
  // From x = 5 the cylinder lies wholly behind, yet both points are reported, and in the same
  // order: they are sorted along the direction, not by distance from the position.
  for (const SbVec3f &from : {SbVec3f(-5, 0, 0), SbVec3f(5, 0, 0)}) {
    ASSERT_TRUE(c.intersect(SbLine(from, from + SbVec3f(1, 0, 0)), enter, exit));
    EXPECT_TRUE(enter.equals(SbVec3f(-1, 0, 0), 1e-12f));
    EXPECT_TRUE(exit.equals(SbVec3f(1, 0, 0), 1e-12f));
  }
  // The cylinder has no end caps, so height y = 3 is hit like any other.
  ASSERT_TRUE(c.intersect(SbLine(SbVec3f(0, 3, 5), SbVec3f(0, 3, 4)), one));
  EXPECT_TRUE(one.equals(SbVec3f(0, 3, 1), 1e-12f));
  EXPECT_FALSE(c.intersect(SbLine(SbVec3f(2, 0, 5), SbVec3f(2, 0, 4)), enter, exit));
  // Parallel to the axis: no separate entry and exit, never NaN.
  EXPECT_FALSE(c.intersect(SbLine(SbVec3f(0.5f, 0, 0), SbVec3f(0.5f, 1, 0)), enter, exit));

  // A cylinder of radius 2 around the x axis through (0, 1, 0).
  SbCylinder x(SbLine(SbVec3f(0, 1, 0), SbVec3f(1, 1, 0)), 2);
  // The axis is at y = 1 with radius 2, so a line coming down at x = 7 enters at y = 3 and leaves
  // at y = -1.
  ASSERT_TRUE(x.intersect(SbLine(SbVec3f(7, 10, 0), SbVec3f(7, 9, 0)), enter, exit));
  EXPECT_TRUE(enter.equals(SbVec3f(7, 3, 0), 1e-10f));
  EXPECT_TRUE(exit.equals(SbVec3f(7, -1, 0), 1e-10f));

  ASSERT_TRUE(SbCylinder::unitCylinderIntersect(SbLine(SbVec3f(0, 0, 3), SbVec3f(0, 0, 2)), enter, exit));
  EXPECT_TRUE(enter == SbVec3f(0, 0, 1));
  EXPECT_TRUE(exit == SbVec3f(0, 0, -1));
}
