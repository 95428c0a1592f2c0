/*
 * Maps a pick line to the sphere near its middle and to a sheet farther out, then turns two such
 * points into a rotation. project has setupPlane refresh the plane through the centre when needed,
 * and measures d on it to choose between the two surfaces. getRotation uses the planePoint left by
 * that setup.
 */
#include "SbSphereSheetProjector.h"

#include <cmath>

SbSphereSheetProjector::SbSphereSheetProjector(SbBool orient)
    : SbSphereSheetProjector(SbSphere(SbVec3f(0, 0, 0), 1.0f), orient) {}

SbSphereSheetProjector::SbSphereSheetProjector(const SbSphere &sph, SbBool orient)
    : SbSphereProjector(sph, orient),
      workingProjPoint(0, 0, 0),
      planePoint(0, 0, 0),
      planeDir(0, 0, 1),
      planeDist(0),
      tolPlane(SbVec3f(0, 0, 1), 0.0f) {}

SbProjector *SbSphereSheetProjector::copy() const { return new SbSphereSheetProjector(*this); }

void SbSphereSheetProjector::setupPlane() {
  const SbVec3f &c = sphere.getCenter();
  planeDir = getEyeDirection(c, orientToEye);
  if (orientToEye) {
    if (viewVol.getProjectionType() == SbViewVolume::PERSPECTIVE) workingProjPoint = getWorkingEyePoint();
    // Without orientToEye the direction is (0, 0, 1), already of unit length.
    planeDir.normalize();
  }
  if (!front) planeDir.negate();
  planeDist = 0.0f;
  planePoint = c;
  tolPlane = SbPlane(planeDir, c);
  needSetup = FALSE;
}

SbVec3f SbSphereSheetProjector::project(const SbVec2f &point) {
  SbLine line = getWorkingLine(point);
  if (needSetup) setupPlane();
  SbVec3f enter, exit, hit;
  const SbBool hitSphere = sphere.intersect(line, enter, exit);
  if (hitSphere) {
    hit = front ? enter : exit;
    // Drops the hit straight onto the plane, so d is its distance from the centre as seen along
    // planeDir.
    line.setValue(hit, hit + planeDir);
  }
  SbVec3f s;
  if (!tolPlane.intersect(line, s)) {
    missed = TRUE;
    return lastPoint;
  }
  const float radius = sphere.getRadius();
  const float d = (s - planePoint).length();
  SbVec3f result;
  // Both surfaces are radius / sqrt(2) high at this distance, so the point passes from one to the
  // other without a step.
  if (hitSphere && d < static_cast<float>(radius * 0.7071067811865476)) {
    result = hit;
  } else {
    result = getSheetPoint(s, d, radius, orientToEye, front, workingProjPoint);
  }
  missed = FALSE;
  lastPoint = result;
  return result;
}

SbRotation SbSphereSheetProjector::getRotation(const SbVec3f &p1, const SbVec3f &p2) {
  const float s = static_cast<float>((p2 - p1).length() / (2.0 * sphere.getRadius()));
  // Rejects points too close to define an axis, points more than a diameter apart, and the NaN of
  // a zero radius with equal points, which fails both comparisons.
  if (!(s >= 1e-6f && s <= 1.0f)) return SbRotation::identity();
  const float angle = static_cast<float>(2.0 * std::asin(static_cast<double>(s)));
  SbVec3f axis = (p1 - planePoint).cross(p2 - planePoint);
  axis.normalize();
  return SbRotation(axis, angle);
}
