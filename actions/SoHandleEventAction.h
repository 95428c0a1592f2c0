#ifndef GLIMMORA_SOHANDLEEVENTACTION_H
#define GLIMMORA_SOHANDLEEVENTACTION_H

#include "SbViewportRegion.h"
#include "SoSubAction.h"

// Hands an event to the nodes of a scene until one handles it.
class SoHandleEventAction : public SoAction {
  SO_ACTION_HEADER(SoHandleEventAction)

 public:
  explicit SoHandleEventAction(const SbViewportRegion &viewportRegion);
  ~SoHandleEventAction() override;

  static void initClass();

  void setViewportRegion(const SbViewportRegion &newRegion) { vpRegion = newRegion; }
  const SbViewportRegion &getViewportRegion() const { return vpRegion; }

 protected:
  SbViewportRegion vpRegion;
};

#endif
