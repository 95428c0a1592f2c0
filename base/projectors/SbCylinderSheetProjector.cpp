/*
 * Maps a pick line to the cylinder near its middle and to a sheet rising above the axis plane
 * farther out. project refreshes the plane through setupPlane when needSetup is set, and takes the
 * outer points from getSheetPoint. getRotation reads the turn from the chord between two points.
 */
#include "SbCylinderSheetProjector.h"

#include <cmath>

SbCylinderSheetProjector::SbCylinderSheetProjector(SbBool orient) : SbCylinderSheetProjector(SbCylinder(), orient) {}

SbCylinderSheetProjector::SbCylinderSheetProjector(const SbCylinder &cyl, SbBool orient)
    : SbCylinderProjector(cyl, orient),
      workingProjPoint(0, 0, 0),
      planeDir(0, 0, 1),
      tolPlane(SbVec3f(0, 0, 1), 0.0f) {}

SbProjector *SbCylinderSheetProjector::copy() const { return new SbCylinderSheetProjector(*this); }

void SbCylinderSheetProjector::setupPlane() {
  const SbLine &axis = cylinder.getAxis();
  const SbVec3f &a = axis.getDirection();
  const SbVec3f &P = axis.getPosition();
  const SbVec3f e = getEyeDirection(P, orientToEye);
  // Stays unchanged in the other cases, where getSheetPoint does not read it.
  if (orientToEye && viewVol.getProjectionType() == SbViewVolume::PERSPECTIVE) workingProjPoint = getWorkingEyePoint();
  planeDir = a.cross(e).cross(a);
  planeDir.normalize();
  if (!front) planeDir.negate();
  tolPlane = SbPlane(planeDir, P);
  needSetup = FALSE;
}

SbVec3f SbCylinderSheetProjector::project(const SbVec2f &point) {
  SbLine line = getWorkingLine(point);
  if (needSetup) setupPlane();
  SbVec3f enter, exit, hit;
  const SbBool hitCylinder = cylinder.intersect(line, enter, exit);
  if (hitCylinder) {
    hit = front ? enter : exit;
    line.setValue(hit, hit + planeDir);
  }
  SbVec3f s;
  if (!tolPlane.intersect(line, s)) {
    missed = TRUE;
    return lastPoint;
  }
  const float radius = cylinder.getRadius();
  const float d = (s - cylinder.getAxis().getClosestPoint(s)).length();
  SbVec3f result;
  // Cylinder and sheet meet at radius / sqrt(2): for radius 2 that is d = 1.414, where both stand
  // 1.414 above the plane, so the point does not jump at the change.
  if (hitCylinder && d < static_cast<float>(radius * 0.7071067811865476)) {
    result = hit;
  } else {
    result = getSheetPoint(s, d, radius, orientToEye, front, workingProjPoint);
  }
  missed = FALSE;
  lastPoint = result;
  return result;
}

SbRotation SbCylinderSheetProjector::getRotation(const SbVec3f &p1, const SbVec3f &p2) {
  const SbLine &axis = cylinder.getAxis();
  const SbVec3f r1 = p1 - axis.getClosestPoint(p1);
  const SbVec3f r2 = p2 - axis.getClosestPoint(p2);
  // Half the chord over the radius is the sine of half the angle: radius 1 and chord 1.414 give
  // 0.707 and a turn of 1.571.
  float s = (r2 - r1).length() / (2.0f * cylinder.getRadius());
  // Sheet points can be more than a diameter apart; the turn then stops at pi instead of asin
  // failing.
  if (s > 1.0f) s = 1.0f;
  if (s < -1.0f) s = -1.0f;
  const float angle = static_cast<float>(2.0 * std::asin(static_cast<double>(s)));
  const SbVec3f n = r1.cross(r2);
  SbVec3f dir = axis.getDirection();
  // The angle is not negative, so a turn against the axis direction is expressed by flipping the
  // axis.
  if (!(n.dot(dir) / n.length() > 0.0f)) dir.negate();
  return SbRotation(dir, angle);
}
