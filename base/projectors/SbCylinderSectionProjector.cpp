/*
 * Maps a pick line to a point on a strip of the cylinder and measures the turn between two such
 * points. setupTolerance caches a plane that cuts the cylinder along the strip's two edges.
 * project and isWithinTolerance refresh it when needSetup is set, then compare distances from
 * planeLine, the middle line of the strip on that plane, with tolDist.
 */
#include "SbCylinderSectionProjector.h"

#include <cmath>

SbCylinderSectionProjector::SbCylinderSectionProjector(float edgeTolerance, SbBool orient)
    : SbCylinderSectionProjector(SbCylinder(), edgeTolerance, orient) {}

SbCylinderSectionProjector::SbCylinderSectionProjector(const SbCylinder &cyl, float edgeTolerance, SbBool orient)
    : SbCylinderProjector(cyl, orient),
      tolerance(0),
      tolDist(0),
      planeDir(0, 0, 1),
      planeLine(SbVec3f(0, 0, 0), SbVec3f(0, 1, 0)),
      planeDist(0),
      tolPlane(SbVec3f(0, 0, 1), 0.0f) {
  setTolerance(edgeTolerance);
}

SbProjector *SbCylinderSectionProjector::copy() const { return new SbCylinderSectionProjector(*this); }

void SbCylinderSectionProjector::setTolerance(float edgeTolerance) {
  tolerance = edgeTolerance;
  needSetup = TRUE;
}

void SbCylinderSectionProjector::setupTolerance() {
  const SbLine &axis = cylinder.getAxis();
  const SbVec3f &a = axis.getDirection();
  const SbVec3f &P = axis.getPosition();
  const SbVec3f e = getEyeDirection(P, orientToEye);
  // The double cross product keeps the part of e at right angles to the axis: a = (0, 1, 0) and e
  // = (0, 3, 4) give (0, 0, 4), normalised to (0, 0, 1).
  planeDir = a.cross(e).cross(a);
  planeDir.normalize();
  if (!front) planeDir.negate();
  const float r = cylinder.getRadius();
  tolDist = r * tolerance;
  // With r = 1 and tolerance 0.6, tolDist is 0.6 and planeDist 0.8, so the strip's edges lie on
  // the cylinder.
  planeDist = static_cast<float>(std::sqrt(static_cast<double>(r * r - tolDist * tolDist)));
  const SbVec3f planePoint = P + planeDir * planeDist;
  tolPlane = SbPlane(planeDir, planePoint);
  planeLine.setValue(planePoint, planePoint + a);
  needSetup = FALSE;
}

SbBool SbCylinderSectionProjector::isWithinTolerance(const SbVec3f &point) {
  if (needSetup) setupTolerance();
  SbVec3f onPlane;
  if (!tolPlane.intersect(SbLine(point, point + planeDir), onPlane)) return FALSE;
  return (onPlane - planeLine.getClosestPoint(onPlane)).length() < tolDist;
}

SbVec3f SbCylinderSectionProjector::project(const SbVec2f &point) {
  SbLine line = getWorkingLine(point);
  if (needSetup) setupTolerance();
  SbVec3f enter, exit, hit;
  const SbBool hitCylinder = cylinder.intersect(line, enter, exit);
  if (hitCylinder) {
    hit = front ? enter : exit;
    // Now s becomes the hit dropped straight onto the plane; without a hit it is where the pick
    // line itself meets the plane.
    line.setValue(hit, hit + planeDir);
  }
  SbVec3f s;
  if (!tolPlane.intersect(line, s)) {
    missed = TRUE;
    return lastPoint;
  }
  const SbVec3f k = planeLine.getClosestPoint(s);
  SbVec3f off = s - k;
  SbVec3f result;
  if (hitCylinder && off.length() < tolDist) {
    result = hit;
  } else {
    off.normalize();
    // Keeps the side and the position along the axis, but sets the distance from planeLine to
    // tolDist.
    result = k + off * tolDist;
  }
  missed = FALSE;
  lastPoint = result;
  return result;
}

SbRotation SbCylinderSectionProjector::getRotation(const SbVec3f &p1, const SbVec3f &p2) {
  const SbLine &axis = cylinder.getAxis();
  const SbVec3f r1 = p1 - axis.getClosestPoint(p1);
  const SbVec3f r2 = p2 - axis.getClosestPoint(p2);
  const float c = r1.dot(r2) / (r1.length() * r2.length());
  // Points on the axis give no angle at all.
  if (!(c >= -1.0f && c <= 1.0f)) return SbRotation::identity();
  // The angle is between 0 and pi; the sense of the turn lies in the direction of the cross
  // product.
  return SbRotation(r1.cross(r2), static_cast<float>(std::acos(static_cast<double>(c))));
}
