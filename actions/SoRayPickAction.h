#ifndef GLIMMORA_SORAYPICKACTION_H
#define GLIMMORA_SORAYPICKACTION_H

#include "SbViewportRegion.h"
#include "SoPickAction.h"
#include "SoSubAction.h"

// Finds the objects along a ray through a window point or in the world.
class SoRayPickAction : public SoPickAction {
  SO_ACTION_HEADER(SoRayPickAction)

 public:
  explicit SoRayPickAction(const SbViewportRegion &viewportRegion);
  ~SoRayPickAction() override;

  static void initClass();
};

#endif
