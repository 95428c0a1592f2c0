#pragma once
// The region of space a camera sees, kept in world space: a projection
// point and direction, the near rectangle (lower left, lower right, upper
// left corners), the near distance and the depth to the far plane.

#include "SbBool.h"
#include "SbLine.h"
#include "SbMatrix.h"
#include "SbPlane.h"
#include "SbRotation.h"
#include "SbVec2f.h"
#include "SbVec3f.h"

class SbBox3f;

class SbViewVolume {
 public:
  enum ProjectionType { ORTHOGRAPHIC = 0, PERSPECTIVE = 1 };

  // An all-zero orthographic volume; set it up with ortho or perspective.
  SbViewVolume();

  void ortho(float left, float right, float bottom, float top, float nearDist, float farDist);
  void perspective(float fovy, float aspect, float nearDist, float farDist);

  // World to camera space, and camera space to normalised device space.
  void getMatrices(SbMatrix &affine, SbMatrix &proj) const;
  SbMatrix getMatrix() const;
  SbMatrix getCameraSpaceMatrix() const;

  // The line through the volume under a normalised screen position (0..1
  // across the viewport, (0, 0) at the lower left).
  void projectPointToLine(const SbVec2f &pt, SbVec3f &line0, SbVec3f &line1) const;
  void projectPointToLine(const SbVec2f &pt, SbLine &line) const;
  // x and y in 0..1, z in -1..1.
  void projectToScreen(const SbVec3f &src, SbVec3f &dst) const;

  SbPlane getPlane(float distFromEye) const;
  SbVec3f getSightPoint(float distFromEye) const;
  SbVec3f getPlanePoint(float distFromEye, const SbVec2f &normPoint) const;
  SbRotation getAlignRotation(SbBool rightAngleOnly = FALSE) const;
  float getWorldToScreenScale(const SbVec3f &worldCenter, float normRadius) const;
  SbVec2f projectBox(const SbBox3f &box) const;

  SbViewVolume narrow(float left, float bottom, float right, float top) const;
  SbViewVolume narrow(const SbBox3f &box) const;
  // Fractions of the depth: 1 is the near plane, 0 the far plane.
  SbViewVolume zNarrow(float nearFraction, float farFraction) const;

  void scale(float factor);
  void scaleWidth(float ratio);
  void scaleHeight(float ratio);
  void translateCamera(const SbVec3f &v);
  void rotateCamera(const SbRotation &q);
  // Unit vector from the near plane back towards the viewer.
  SbVec3f zVector() const;
  void transform(const SbMatrix &matrix);

  SbBool intersect(const SbVec3f &point) const;
  SbBool intersect(const SbVec3f &p0, const SbVec3f &p1, SbVec3f &closestPoint) const;
  // FALSE only when the box is certainly outside.
  SbBool intersect(const SbBox3f &box) const;

  ProjectionType getProjectionType() const { return type; }
  const SbVec3f &getProjectionPoint() const { return projPoint; }
  const SbVec3f &getProjectionDirection() const { return projDir; }
  float getNearDist() const { return nearDist; }
  float getWidth() const { return (lrf - llf).length(); }
  float getHeight() const { return (ulf - llf).length(); }
  float getDepth() const { return nearToFar; }
  // Near-rectangle corners.
  const SbVec3f &getLowerLeft() const { return llf; }
  const SbVec3f &getLowerRight() const { return lrf; }
  const SbVec3f &getUpperLeft() const { return ulf; }

 private:
  ProjectionType type;
  SbVec3f projPoint;
  SbVec3f projDir;
  SbVec3f llf, lrf, ulf;
  float nearDist;
  float nearToFar;
};
