#ifndef GLIMMORA_SOORTHOGRAPHICCAMERA_H
#define GLIMMORA_SOORTHOGRAPHICCAMERA_H

#include "SoCamera.h"

// A camera with a parallel view volume of a height in world units.
class SoOrthographicCamera : public SoCamera {
  SO_NODE_HEADER(SoOrthographicCamera);

 public:
  SoOrthographicCamera();

  SoSFFloat height;

  void scaleHeight(float scaleFactor) override;
  SbViewVolume getViewVolume(float useAspectRatio = 0.0f) const override;

 protected:
  ~SoOrthographicCamera() override;
  void viewBoundingBox(const SbBox3f &box, float aspect, float slack) override;
};

#endif
