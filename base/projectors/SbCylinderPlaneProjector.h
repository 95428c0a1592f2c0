#pragma once
// Cylinder section projector that continues on the tolerance plane beyond
// the strip: motion there rolls the cylinder.

#include "SbCylinderSectionProjector.h"

class SbCylinderPlaneProjector : public SbCylinderSectionProjector {
 public:
  explicit SbCylinderPlaneProjector(float edgeTolerance = 0.9f, SbBool orientToEye = TRUE);
  SbCylinderPlaneProjector(const SbCylinder &cyl, float edgeTolerance = 0.9f, SbBool orientToEye = TRUE);

  SbProjector *copy() const override;
  SbVec3f project(const SbVec2f &point) override;
  SbRotation getRotation(const SbVec3f &point1, const SbVec3f &point2) override;

 private:
  SbRotation getRotation(const SbVec3f &point1, SbBool tol1, const SbVec3f &point2, SbBool tol2);
  SbVec3f edgePoint(const SbVec3f &point) const;
};
