#pragma once
// Cylinder projector that continues beyond the cylinder on a hyperbolic
// sheet, so that every position gives a point and motion never stalls.

#include "SbCylinderProjector.h"
#include "SbPlane.h"

class SbCylinderSheetProjector : public SbCylinderProjector {
 public:
  explicit SbCylinderSheetProjector(SbBool orientToEye = TRUE);
  SbCylinderSheetProjector(const SbCylinder &cyl, SbBool orientToEye = TRUE);

  SbProjector *copy() const override;
  SbVec3f project(const SbVec2f &point) override;
  SbRotation getRotation(const SbVec3f &point1, const SbVec3f &point2) override;

 protected:
  virtual void setupPlane();

  SbVec3f workingProjPoint;  // eye point in working space (perspective)
  SbVec3f planeDir;
  SbPlane tolPlane;  // through the axis, normal planeDir
};
