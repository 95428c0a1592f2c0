/*
 * Keeps the state shared by the sphere projectors and turns one new position into a point and the
 * rotation since the last one. Subclasses supply project and getRotation, and rebuild their plane
 * when needSetup is set.
 */
#include "SbSphereProjector.h"

SbSphereProjector::SbSphereProjector(SbBool orient) : SbSphereProjector(SbSphere(SbVec3f(0, 0, 0), 1.0f), orient) {}

SbSphereProjector::SbSphereProjector(const SbSphere &sph, SbBool orient)
    : front(TRUE), orientToEye(!orient), needSetup(TRUE), lastPoint(0, 0, 0) {
  setSphere(sph);
  setOrientToEye(orient);
  setFront(TRUE);
}

SbVec3f SbSphereProjector::projectAndGetRotation(const SbVec2f &point, SbRotation &rot) {
  // Must be read before project replaces it.
  const SbVec3f previous = lastPoint;
  const SbVec3f p = project(point);
  rot = getRotation(previous, p);
  return p;
}

void SbSphereProjector::setSphere(const SbSphere &sph) {
  sphere = sph;
  needSetup = TRUE;
}

void SbSphereProjector::setOrientToEye(SbBool orient) {
  if (orient == orientToEye) return;
  orientToEye = orient;
  needSetup = TRUE;
}

void SbSphereProjector::setFront(SbBool isFront) {
  front = isFront;
  needSetup = TRUE;
}

void SbSphereProjector::setWorkingSpace(const SbMatrix &space) {
  SbProjector::setWorkingSpace(space);
  needSetup = TRUE;
}

SbBool SbSphereProjector::isPointInFront(const SbVec3f &point) const {
  const SbVec3f &c = sphere.getCenter();
  // Tested against the real eye direction whatever orientToEye says; a point exactly side-on
  // counts as front.
  return !((point - c).dot(getEyeDirection(c, TRUE)) < 0.0f);
}
