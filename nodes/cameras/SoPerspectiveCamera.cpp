/*
 * Builds a view volume that opens from the camera position by heightAngle, and moves the camera to
 * the distance at which a box's bounding sphere suits that angle. Fitting leaves the angle alone
 * and writes the position and distances that getViewVolume() then reads.
 */
#include "SoPerspectiveCamera.h"

#include <cmath>

#include "SbBox3f.h"
#include "SbSphere.h"

SO_NODE_SOURCE(SoPerspectiveCamera);

void SoPerspectiveCamera::initClass() { SO_NODE_INIT_CLASS(SoPerspectiveCamera, SoCamera, "PerspectiveCamera"); }

SoPerspectiveCamera::SoPerspectiveCamera() {
  SO_NODE_CONSTRUCTOR(SoPerspectiveCamera);
  SO_NODE_ADD_FIELD(heightAngle, (0.785398f));
  isBuiltIn = TRUE;
}

SoPerspectiveCamera::~SoPerspectiveCamera() {}

void SoPerspectiveCamera::scaleHeight(float scaleFactor) {
  if (scaleFactor == 0.0f) return;
  heightAngle.setValue(heightAngle.getValue() * scaleFactor);
}

SbViewVolume SoPerspectiveCamera::getViewVolume(float useAspectRatio) const {
  float aspect = (useAspectRatio == 0.0f) ? aspectRatio.getValue() : useAspectRatio;
  SbViewVolume volume;
  volume.perspective(heightAngle.getValue(), aspect, nearDistance.getValue(), farDistance.getValue());
  volume.rotateCamera(orientation.getValue());
  volume.translateCamera(position.getValue());
  return volume;
}

void SoPerspectiveCamera::viewBoundingBox(const SbBox3f &box, float aspect, float slack) {
  SbSphere sphere(SbVec3f(0.0f, 0.0f, 0.0f), 1.0f);
  if (!box.isEmpty()) sphere.circumscribe(box);
  const SbVec3f &m = sphere.getCenter();
  float r = sphere.getRadius();

  float t = std::tan(heightAngle.getValue() * 0.5f);
  // The horizontal half angle is now the smaller one and decides the distance.
  if (aspect < 1.0f) t *= aspect;
  float d = r / t;
  SbVec3f offset;
  orientation.getValue().multVec(SbVec3f(0.0f, 0.0f, d), offset);
  position.setValue(m + offset);
  float nearD = d - slack * r;
  // Keeps the near plane in front of the eye. At the default angle and r = 1, d is about 2.41:
  // slack 1 gives 1.41, while slack 3 would give -0.59 and is raised to 0.024.
  if (nearD < 0.0f || nearD < 0.01f * d) nearD = 0.01f * d;
  nearDistance.setValue(nearD);
  farDistance.setValue(d + slack * r);
  focalDistance.setValue(d);
}
