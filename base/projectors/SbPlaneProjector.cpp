/*
 * Intersects the pick line with a plane and turns pairs of hits into movement vectors. The plane
 * as given is kept apart from the one in use, which setupPlane derives before project intersects
 * it. project leaves lastPoint alone; getVector moves it on.
 */
#include "SbPlaneProjector.h"

SbPlaneProjector::SbPlaneProjector(SbBool orient) : SbPlaneProjector(SbPlane(SbVec3f(0, 0, 1), 0.0f), orient) {}

SbPlaneProjector::SbPlaneProjector(const SbPlane &p, SbBool orient)
    : orientToEye(FALSE), needSetup(TRUE), lastPoint(0, 0, 0) {
  setPlane(p);
  setOrientToEye(orient);
}

SbProjector *SbPlaneProjector::copy() const { return new SbPlaneProjector(*this); }

void SbPlaneProjector::setPlane(const SbPlane &p) {
  nonOrientPlane = p;
  plane = p;
  needSetup = TRUE;
}

void SbPlaneProjector::setOrientToEye(SbBool orient) {
  if (orient == orientToEye) return;
  orientToEye = orient;
  needSetup = TRUE;
}

void SbPlaneProjector::setupPlane() {
  if (orientToEye) {
    // The turned plane pivots on the given plane's point nearest the origin. For normal (0, 0, 1)
    // and distance 5 that is (0, 0, 5), and a perspective eye at (0, 3, 9) gives the normal (0,
    // 0.6, 0.8).
    const SbVec3f p = nonOrientPlane.getNormal() * nonOrientPlane.getDistanceFromOrigin();
    SbVec3f n = getEyeDirection(p, TRUE);
    n.normalize();
    plane = SbPlane(n, p);
  } else {
    plane = nonOrientPlane;
  }
  needSetup = FALSE;
}

SbVec3f SbPlaneProjector::project(const SbVec2f &point) {
  const SbLine working = getWorkingLine(point);
  if (needSetup) setupPlane();
  SbVec3f result;
  if (!plane.intersect(working, result)) {
    missed = TRUE;
    return lastPoint;
  }
  missed = FALSE;
  return result;
}

SbVec3f SbPlaneProjector::getVector(const SbVec2f &p1, const SbVec2f &p2) {
  const SbVec3f r1 = project(p1);
  const SbVec3f r2 = project(p2);
  lastPoint = r2;
  return r2 - r1;
}

SbVec3f SbPlaneProjector::getVector(const SbVec2f &p) {
  const SbVec3f v = project(p);
  const SbVec3f d = v - lastPoint;
  lastPoint = v;
  return d;
}
