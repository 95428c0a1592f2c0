#pragma once
// Sphere section projector that continues on the tolerance plane, where
// motion rolls the ball.

#include "SbSphereSectionProjector.h"

class SbSpherePlaneProjector : public SbSphereSectionProjector {
 public:
  explicit SbSpherePlaneProjector(float edgeTolerance = 0.9f, SbBool orientToEye = TRUE);
  SbSpherePlaneProjector(const SbSphere &sph, float edgeTolerance = 0.9f, SbBool orientToEye = TRUE);

  SbProjector *copy() const override;
  SbVec3f project(const SbVec2f &point) override;
  SbRotation getRotation(const SbVec3f &point1, const SbVec3f &point2) override;

 private:
  SbRotation getRotation(const SbVec3f &point1, SbBool tol1, const SbVec3f &point2, SbBool tol2);
};
