/*
 * Carries the view volume and working space for the projectors, and supplies the pick line, eye
 * direction and sheet point that they build on. Picks and eye data come from the view volume in
 * world space and pass through worldToWorking before use.
 */
#include "SbProjector.h"

SbProjector::SbProjector() : missed(FALSE) { SbProjector::setWorkingSpace(SbMatrix::identity()); }

SbProjector::~SbProjector() = default;

void SbProjector::setViewVolume(const SbViewVolume &vol) { viewVol = vol; }

void SbProjector::setWorkingSpace(const SbMatrix &space) {
  workingToWorld = space;
  // Kept with its inverse because each projection converts from world to working space.
  worldToWorking = space.inverse();
}

SbLine SbProjector::getWorkingLine(const SbVec2f &point) const {
  SbLine world, working;
  viewVol.projectPointToLine(point, world);
  worldToWorking.multLineMatrix(world, working);
  return working;
}

SbVec3f SbProjector::getWorkingEyePoint() const {
  SbVec3f eye;
  worldToWorking.multVecMatrix(viewVol.getProjectionPoint(), eye);
  return eye;
}

SbVec3f SbProjector::getWorkingZVector() const {
  SbVec3f z;
  worldToWorking.multDirMatrix(viewVol.zVector(), z);
  return z;
}

SbVec3f SbProjector::getEyeDirection(const SbVec3f &reference, SbBool orientToEye) const {
  if (!orientToEye) return SbVec3f(0, 0, 1);
  // Only perspective depends on the reference point; otherwise one direction serves for the whole
  // view.
  if (viewVol.getProjectionType() == SbViewVolume::PERSPECTIVE) return getWorkingEyePoint() - reference;
  return getWorkingZVector();
}

SbVec3f SbProjector::getSheetPoint(const SbVec3f &s, float d, float radius, SbBool orientToEye, SbBool front,
                                   const SbVec3f &projPoint) const {
  // At d = radius / sqrt(2) h equals d, the height of the round surface there; farther out it
  // falls towards zero, for radius 1 and d = 2 to 0.25.
  const float h = static_cast<float>((static_cast<double>(radius * radius) / 2.0) / d);
  SbVec3f offset;
  if (!orientToEye)
    offset.setValue(0, 0, 1);
  else if (viewVol.getProjectionType() == SbViewVolume::PERSPECTIVE)
    offset = projPoint - s;
  else
    offset = getWorkingZVector();
  offset.normalize();
  if (!front) offset.negate();
  return s + offset * h;
}
