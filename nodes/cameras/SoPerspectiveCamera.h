#ifndef GLIMMORA_SOPERSPECTIVECAMERA_H
#define GLIMMORA_SOPERSPECTIVECAMERA_H

#include "SoCamera.h"

// A camera with a perspective view volume of a vertical angle.
class SoPerspectiveCamera : public SoCamera {
  SO_NODE_HEADER(SoPerspectiveCamera);

 public:
  SoPerspectiveCamera();

  SoSFFloat heightAngle;

  void scaleHeight(float scaleFactor) override;
  SbViewVolume getViewVolume(float useAspectRatio = 0.0f) const override;

 protected:
  ~SoPerspectiveCamera() override;
  void viewBoundingBox(const SbBox3f &box, float aspect, float slack) override;
};

#endif
