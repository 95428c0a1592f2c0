/*
 * Turns the height field and the fields of the camera base into a parallel view volume, and fits
 * them to a bounding box. Fitting writes fields only; the next getViewVolume() reads them back.
 */
#include "SoOrthographicCamera.h"

#include "SbBox3f.h"
#include "SbSphere.h"

SO_NODE_SOURCE(SoOrthographicCamera);

void SoOrthographicCamera::initClass() { SO_NODE_INIT_CLASS(SoOrthographicCamera, SoCamera, "OrthographicCamera"); }

SoOrthographicCamera::SoOrthographicCamera() {
  SO_NODE_CONSTRUCTOR(SoOrthographicCamera);
  SO_NODE_ADD_FIELD(height, (2.0f));
  isBuiltIn = TRUE;
}

SoOrthographicCamera::~SoOrthographicCamera() {}

void SoOrthographicCamera::scaleHeight(float scaleFactor) {
  if (scaleFactor == 0.0f) return;
  height.setValue(height.getValue() * scaleFactor);
}

SbViewVolume SoOrthographicCamera::getViewVolume(float useAspectRatio) const {
  float aspect = (useAspectRatio == 0.0f) ? aspectRatio.getValue() : useAspectRatio;
  float h = height.getValue() * 0.5f;
  float w = h * aspect;
  SbViewVolume volume;
  volume.ortho(-w, w, -h, h, nearDistance.getValue(), farDistance.getValue());
  volume.rotateCamera(orientation.getValue());
  volume.translateCamera(position.getValue());
  return volume;
}

void SoOrthographicCamera::viewBoundingBox(const SbBox3f &box, float aspect, float slack) {
  SbSphere sphere(SbVec3f(0.0f, 0.0f, 0.0f), 1.0f);
  // An empty box keeps the unit sphere at the origin.
  if (!box.isEmpty()) sphere.circumscribe(box);
  const SbVec3f &m = sphere.getCenter();
  float r = sphere.getRadius();

  SbVec3f offset;
  orientation.getValue().multVec(SbVec3f(0.0f, 0.0f, r), offset);
  position.setValue(m + offset);
  // With slack 1 the planes lie at 0 and 2r and just touch the sphere.
  nearDistance.setValue((1.0f - slack) * r);
  farDistance.setValue((1.0f + slack) * r);
  focalDistance.setValue(r);
  // In a view narrower than it is high the width must hold the sphere: r = 3 and aspect 0.5 give
  // height 12 and width 6.
  height.setValue(aspect < 1.0f ? 2.0f * r / aspect : 2.0f * r);
}
