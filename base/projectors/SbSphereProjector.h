/*
 * Declares the sphere, facing options and last point that the concrete projectors work from, with
 * project and getRotation left to them.
 */
#pragma once
// Base of the projectors that turn positions into points on a virtual
// trackball and motions into rotations.

#include "SbProjector.h"
#include "SbRotation.h"
#include "SbSphere.h"

class SbSphereProjector : public SbProjector {
 public:
  SbVec3f projectAndGetRotation(const SbVec2f &point, SbRotation &rot);
  virtual SbRotation getRotation(const SbVec3f &point1, const SbVec3f &point2) = 0;

  void setSphere(const SbSphere &sph);
  const SbSphere &getSphere() const { return sphere; }
  void setOrientToEye(SbBool orientToEye);
  SbBool isOrientToEye() const { return orientToEye; }
  void setFront(SbBool isFront);
  SbBool isFront() const { return front; }
  SbBool isPointInFront(const SbVec3f &point) const;
  void setWorkingSpace(const SbMatrix &space) override;

 protected:
  explicit SbSphereProjector(SbBool orientToEye);
  SbSphereProjector(const SbSphere &sph, SbBool orientToEye);

  SbBool front;
  SbSphere sphere;
  SbBool orientToEye;
  // When TRUE, the subclass's next project call rebuilds its plane and clears this.
  SbBool needSetup;
  // Start of the next incremental rotation, and the result of a missed projection.
  SbVec3f lastPoint;
};
