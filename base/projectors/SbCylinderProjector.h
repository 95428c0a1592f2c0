#pragma once
// Base of the projectors that turn positions into points on a cylinder and
// motions into rotations about its axis.

#include "SbCylinder.h"
#include "SbProjector.h"
#include "SbRotation.h"

class SbCylinderProjector : public SbProjector {
 public:
  SbVec3f projectAndGetRotation(const SbVec2f &point, SbRotation &rot);
  virtual SbRotation getRotation(const SbVec3f &point1, const SbVec3f &point2) = 0;

  void setCylinder(const SbCylinder &cyl);
  const SbCylinder &getCylinder() const { return cylinder; }
  void setOrientToEye(SbBool orientToEye);
  SbBool isOrientToEye() const { return orientToEye; }
  void setFront(SbBool isFront);
  SbBool isFront() const { return front; }
  SbBool isPointInFront(const SbVec3f &point) const;
  void setWorkingSpace(const SbMatrix &space) override;

 protected:
  explicit SbCylinderProjector(SbBool orientToEye);
  SbCylinderProjector(const SbCylinder &cyl, SbBool orientToEye);

  SbBool front;
  SbCylinder cylinder;
  SbBool orientToEye;
  SbBool needSetup;
  SbVec3f lastPoint;
};
