#ifndef GLIMMORA_SOPICKACTION_H
#define GLIMMORA_SOPICKACTION_H

#include "SbViewportRegion.h"
#include "SoSubAction.h"

// Base of the actions that pick objects in a scene: a viewport region and
// a culling switch for separators.
class SoPickAction : public SoAction {
  SO_ACTION_HEADER(SoPickAction)

 public:
  explicit SoPickAction(const SbViewportRegion &viewportRegion);
  ~SoPickAction() override;

  static void initClass();

  void setViewportRegion(const SbViewportRegion &newRegion) { vpRegion = newRegion; }
  const SbViewportRegion &getViewportRegion() const { return vpRegion; }
  void enableCulling(SbBool flag) { culling = flag; }
  SbBool isCullingEnabled() const { return culling; }

 protected:
  void beginTraversal(SoNode *node) override;

  SbViewportRegion vpRegion;
  SbBool culling;
};

#endif
