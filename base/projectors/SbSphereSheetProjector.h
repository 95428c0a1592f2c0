#pragma once
// Sphere projector that continues beyond the sphere on a hyperbolic sheet:
// the virtual trackball of the examiner viewer.

#include "SbPlane.h"
#include "SbSphereProjector.h"

class SbSphereSheetProjector : public SbSphereProjector {
 public:
  explicit SbSphereSheetProjector(SbBool orientToEye = TRUE);
  SbSphereSheetProjector(const SbSphere &sph, SbBool orientToEye = TRUE);

  SbProjector *copy() const override;
  SbVec3f project(const SbVec2f &point) override;
  SbRotation getRotation(const SbVec3f &point1, const SbVec3f &point2) override;

 protected:
  void setupPlane();

  SbVec3f workingProjPoint;  // eye point in working space (perspective)
  SbVec3f planePoint;
  SbVec3f planeDir;
  float planeDist;
  SbPlane tolPlane;
};
