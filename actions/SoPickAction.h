#ifndef GLIMMORA_SOPICKACTION_H
#define GLIMMORA_SOPICKACTION_H

#include "SbViewportRegion.h"
#include "SoSubAction.h"

// Base of the actions that pick objects in a scene.
class SoPickAction : public SoAction {
  SO_ACTION_HEADER(SoPickAction)

 public:
  explicit SoPickAction(const SbViewportRegion &viewportRegion);
  ~SoPickAction() override;

  static void initClass();

  void setViewportRegion(const SbViewportRegion &newRegion) { vpRegion = newRegion; }
  const SbViewportRegion &getViewportRegion() const { return vpRegion; }

 protected:
  SbViewportRegion vpRegion;
};

#endif
