#pragma once
// Turns a normalised 2D screen position (0..1 across the viewport, (0, 0)
// at the lower left) into a 3D point on a line, plane, cylinder or sphere,
// in the projector's working space.
//
// When the pick line does not meet the surface (for instance it runs
// parallel to it), project returns the projector's last point unchanged and
// lastProjectionMissed() is TRUE until the next projection that hits.

#include "SbBool.h"
#include "SbLine.h"
#include "SbMatrix.h"
#include "SbVec2f.h"
#include "SbVec3f.h"
#include "SbViewVolume.h"

class SbProjector {
 public:
  virtual ~SbProjector();

  virtual SbVec3f project(const SbVec2f &point) = 0;
  virtual void setViewVolume(const SbViewVolume &vol);
  // The matrix from working space to world space.
  virtual void setWorkingSpace(const SbMatrix &space);
  // A new projector of the same kind with every field copied.
  virtual SbProjector *copy() const = 0;

  const SbViewVolume &getViewVolume() const { return viewVol; }
  const SbMatrix &getWorkingSpace() const { return workingToWorld; }
  SbBool lastProjectionMissed() const { return missed; }

 protected:
  SbProjector();

  // The pick line under the position, in working space.
  SbLine getWorkingLine(const SbVec2f &point) const;
  // From the reference point towards the viewer in working space, or
  // (0, 0, 1) without orient to eye. Not normalised.
  SbVec3f getEyeDirection(const SbVec3f &reference, SbBool orientToEye) const;
  // The projection point in working space.
  SbVec3f getWorkingEyePoint() const;
  // The view volume's zVector in working space.
  SbVec3f getWorkingZVector() const;
  // The sheet projectors' point away from their surface: the point s of
  // their plane, d from the centre (axis) of a surface of that radius,
  // raised by radius^2 / 2d towards the viewer (away from it for the back),
  // along +z, towards projPoint (perspective) or along the view direction.
  SbVec3f getSheetPoint(const SbVec3f &s, float d, float radius, SbBool orientToEye, SbBool front,
                        const SbVec3f &projPoint) const;

  SbViewVolume viewVol;
  SbMatrix worldToWorking;
  SbMatrix workingToWorld;
  SbBool missed;
};
