/*
 * Keeps the cylinder, the facing options and the last point that the concrete cylinder projectors
 * share. Changing the geometry or working space raises needSetup, and the subclass's next project
 * call rebuilds its plane from the new values.
 */
#include "SbCylinderProjector.h"

SbCylinderProjector::SbCylinderProjector(SbBool orient) : SbCylinderProjector(SbCylinder(), orient) {}

// orientToEye starts as the opposite of orient so that setOrientToEye does not return early.
SbCylinderProjector::SbCylinderProjector(const SbCylinder &cyl, SbBool orient)
    : front(TRUE), orientToEye(!orient), needSetup(TRUE), lastPoint(0, 0, 0) {
  setCylinder(cyl);
  setOrientToEye(orient);
  setFront(TRUE);
}

SbVec3f SbCylinderProjector::projectAndGetRotation(const SbVec2f &point, SbRotation &rot) {
  // Copied first, because project overwrites lastPoint.
  const SbVec3f previous = lastPoint;
  const SbVec3f p = project(point);
  rot = getRotation(previous, p);
  return p;
}

void SbCylinderProjector::setCylinder(const SbCylinder &cyl) {
  cylinder = cyl;
  needSetup = TRUE;
}

void SbCylinderProjector::setOrientToEye(SbBool orient) {
  if (orient == orientToEye) return;
  orientToEye = orient;
  needSetup = TRUE;
}

void SbCylinderProjector::setFront(SbBool isFront) {
  front = isFront;
  needSetup = TRUE;
}

void SbCylinderProjector::setWorkingSpace(const SbMatrix &space) {
  SbProjector::setWorkingSpace(space);
  needSetup = TRUE;
}

SbBool SbCylinderProjector::isPointInFront(const SbVec3f &point) const {
  const SbVec3f c = cylinder.getAxis().getClosestPoint(point);
  // A point level with the axis gives 0 and counts as in front.
  return !((point - c).dot(getEyeDirection(c, TRUE)) < 0.0f);
}
