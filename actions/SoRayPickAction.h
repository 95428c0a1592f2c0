#ifndef GLIMMORA_SORAYPICKACTION_H
#define GLIMMORA_SORAYPICKACTION_H

#include "SbLine.h"
#include "SbMatrix.h"
#include "SbVec2f.h"
#include "SbVec2s.h"
#include "SbViewVolume.h"
#include "SoPickAction.h"
#include "SoPickedPointList.h"
#include "SoSubAction.h"

class SoPickedPoint;

// Finds the shapes along a ray through a window point (the ray follows
// the camera met during traversal) or along a world-space ray, and
// returns picked points sorted nearest first: the nearest only, or all.
class SoRayPickAction : public SoPickAction {
  SO_ACTION_HEADER(SoRayPickAction)

 public:
  explicit SoRayPickAction(const SbViewportRegion &viewportRegion);
  ~SoRayPickAction() override;

  static void initClass();

  void setPoint(const SbVec2s &pixel);
  void setNormalizedPoint(const SbVec2f &point);
  void setRadius(float pixels);
  // A negative distance does not limit the ray on that side.
  void setRay(const SbVec3f &start, const SbVec3f &direction, float nearDistance = -1.0f, float farDistance = -1.0f);
  void setPickAll(SbBool flag) { pickAll = flag; }
  SbBool isPickAll() const { return pickAll; }
  const SoPickedPointList &getPickedPointList() const { return pickedPoints; }
  // Point index (0 is the nearest), or NULL past the end.
  SoPickedPoint *getPickedPoint(int index = 0) const;

  // Called by cameras once they set the view volume.
  void computeWorldSpaceRay();
  SbBool hasWorldSpaceRay() const;
  // Shapes prepare the tests for their object space (or the space the
  // matrix maps into it).
  void setObjectSpace();
  void setObjectSpace(const SbMatrix &matrix);
  SbBool intersect(const SbVec3f &v0, const SbVec3f &v1, const SbVec3f &v2, SbVec3f &point, SbVec3f &barycentric,
                   SbBool &front) const;
  SbBool intersect(const SbVec3f &v0, const SbVec3f &v1, SbVec3f &point) const;
  SbBool intersect(const SbVec3f &point) const;
  SbBool intersect(const SbBox3f &box) const;
  SbBool isBetweenPlanes(const SbVec3f &objectPoint) const;
  // Records a hit; NULL when it was not kept.
  SoPickedPoint *addIntersection(const SbVec3f &objectPoint);
  const SbLine &getLine() const { return objLine; }
  const SbViewVolume &getViewVolume() const { return objVolume; }

  // The distance along the ray's largest direction component.
  static float rayDistance(const SbVec3f &start, const SbVec3f &direction, const SbVec3f &point);

 protected:
  void beginTraversal(SoNode *node) override;

 private:
  void computeObjectSpace();
  // Depth along the world volume's direction.
  float depthOf(const SoPickedPoint *pp) const;

  SbBool raySet;
  SbBool rayComputed;
  SbBool pickAll;
  SbVec2s pixelPoint;
  SbVec2f normPoint;
  SbBool normPointUsed;
  float radius;
  SbMatrix objToWorld, worldToObj;
  SoPickedPointList pickedPoints;
  SbViewVolume worldVolume;
  SbBool clipToNear, clipToFar;
  SbLine objLine;
  SbViewVolume objVolume;
  SbBool extraMatrixUsed;
  SbMatrix extraMatrix;
};

#endif
