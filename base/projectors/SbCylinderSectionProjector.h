#pragma once
// Cylinder projector that keeps to a strip of the cylinder facing the
// viewer; positions off the strip are pulled back to its edge.

#include "SbCylinderProjector.h"
#include "SbPlane.h"

class SbCylinderSectionProjector : public SbCylinderProjector {
 public:
  explicit SbCylinderSectionProjector(float edgeTolerance = 0.9f, SbBool orientToEye = TRUE);
  SbCylinderSectionProjector(const SbCylinder &cyl, float edgeTolerance = 0.9f, SbBool orientToEye = TRUE);

  SbProjector *copy() const override;
  SbVec3f project(const SbVec2f &point) override;
  SbRotation getRotation(const SbVec3f &point1, const SbVec3f &point2) override;

  // A fraction of the radius.
  void setTolerance(float edgeTolerance);
  float getTolerance() const { return tolerance; }
  SbBool isWithinTolerance(const SbVec3f &point);

 protected:
  virtual void setupTolerance();

  float tolerance;
  float tolDist;
  SbVec3f planeDir;
  SbLine planeLine;
  float planeDist;
  SbPlane tolPlane;
};
