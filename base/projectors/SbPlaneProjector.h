#pragma once
// Projects onto a plane, optionally turned to face the viewer.

#include "SbPlane.h"
#include "SbProjector.h"

class SbPlaneProjector : public SbProjector {
 public:
  // The plane z = 0.
  explicit SbPlaneProjector(SbBool orientToEye = FALSE);
  explicit SbPlaneProjector(const SbPlane &plane, SbBool orientToEye = FALSE);

  SbProjector *copy() const override;
  SbVec3f project(const SbVec2f &point) override;

  void setPlane(const SbPlane &plane);
  const SbPlane &getPlane() const { return nonOrientPlane; }
  void setOrientToEye(SbBool orientToEye);
  SbBool isOrientToEye() const { return orientToEye; }

  virtual SbVec3f getVector(const SbVec2f &p1, const SbVec2f &p2);
  virtual SbVec3f getVector(const SbVec2f &p);
  void setStartPosition(const SbVec2f &p) { lastPoint = project(p); }
  void setStartPosition(const SbVec3f &p) { lastPoint = p; }

 protected:
  void setupPlane();

  SbPlane plane;  // the plane project intersects
  SbBool orientToEye;
  SbBool needSetup;
  SbPlane nonOrientPlane;  // the plane as given
  SbVec3f lastPoint;
};
