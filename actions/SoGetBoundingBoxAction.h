#ifndef GLIMMORA_SOGETBOUNDINGBOXACTION_H
#define GLIMMORA_SOGETBOUNDINGBOXACTION_H

#include "SbBox3f.h"
#include "SbVec3f.h"
#include "SbViewportRegion.h"
#include "SbXfBox3f.h"
#include "SoSubAction.h"

// Computes the bounding box and centre of a scene or path, in world space
// or in camera space. A reset path restarts the transformation or the box
// at that path's tail.
class SoGetBoundingBoxAction : public SoAction {
  SO_ACTION_HEADER(SoGetBoundingBoxAction)

 public:
  enum ResetType { TRANSFORM = 1, BBOX = 2, ALL = 3 };

  explicit SoGetBoundingBoxAction(const SbViewportRegion &viewportRegion);
  ~SoGetBoundingBoxAction() override;

  static void initClass();

  void setViewportRegion(const SbViewportRegion &newRegion) { vpRegion = newRegion; }
  const SbViewportRegion &getViewportRegion() const { return vpRegion; }

  SbBox3f getBoundingBox() const { return box.project(); }
  SbXfBox3f &getXfBoundingBox() { return box; }
  const SbVec3f &getCenter() const { return center; }
  void setInCameraSpace(SbBool flag) { cameraSpace = flag; }
  SbBool isInCameraSpace() const { return cameraSpace; }
  // A NULL path clears the reset path.
  void setResetPath(const SoPath *path, SbBool resetBefore = TRUE, ResetType what = ALL);
  const SoPath *getResetPath() const { return resetPath; }
  SbBool isResetPath() const { return resetPath != nullptr; }
  SbBool isResetBefore() const { return resetBefore; }
  ResetType getWhatReset() const { return resetWhat; }

  // Called by the node traversal function around each node.
  void checkResetBefore() { checkReset(TRUE); }
  void checkResetAfter() { checkReset(FALSE); }

  // Extends the box by an object-space box (taken through the local
  // bounding-box matrix, and the viewing matrix in camera space).
  void extendBy(const SbBox3f &objBox);
  void extendBy(const SbXfBox3f &objBox);
  void setCenter(const SbVec3f &centerPoint, SbBool transformCenter);
  SbBool isCenterSet() const { return centerSet; }
  void resetCenter();

 protected:
  void beginTraversal(SoNode *node) override;

 private:
  void checkReset(SbBool before);
  // Object space to the result's space.
  SbMatrix toResultSpace();

  SbXfBox3f box;
  SbVec3f center;
  SbBool cameraSpace;
  SoPath *resetPath;
  SbBool resetBefore;
  ResetType resetWhat;
  SbViewportRegion vpRegion;
  SbBool centerSet;
};

#endif
