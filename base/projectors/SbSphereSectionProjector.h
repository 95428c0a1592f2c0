#pragma once
// Sphere projector that keeps to the cap of the sphere facing the viewer;
// outside the tolerance circle the point moves on the tolerance plane.

#include "SbPlane.h"
#include "SbSphereProjector.h"

class SbSphereSectionProjector : public SbSphereProjector {
 public:
  explicit SbSphereSectionProjector(float edgeTolerance = 0.9f, SbBool orientToEye = TRUE);
  SbSphereSectionProjector(const SbSphere &sph, float edgeTolerance = 0.9f, SbBool orientToEye = TRUE);

  SbProjector *copy() const override;
  SbVec3f project(const SbVec2f &point) override;
  SbRotation getRotation(const SbVec3f &point1, const SbVec3f &point2) override;

  // A fraction of the radius.
  void setTolerance(float edgeTolerance);
  float getTolerance() const { return tolerance; }
  // How much radial motion outside the tolerance circle tilts the ball.
  void setRadialFactor(float factor) { radialFactor = factor; }
  float getRadialFactor() const { return radialFactor; }
  SbBool isWithinTolerance(const SbVec3f &point);

 protected:
  virtual void setupTolerance();
  // The sphere point in the direction of q as seen from the plane point.
  SbVec3f edgePoint(const SbVec3f &q) const;

  float tolerance;
  float tolDist;
  float radialFactor;
  SbVec3f planePoint;
  SbVec3f planeDir;
  float planeDist;
  SbPlane tolPlane;
};
