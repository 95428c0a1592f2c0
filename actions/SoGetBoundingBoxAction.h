#ifndef GLIMMORA_SOGETBOUNDINGBOXACTION_H
#define GLIMMORA_SOGETBOUNDINGBOXACTION_H

#include "SbViewportRegion.h"
#include "SoSubAction.h"

// Computes the bounding box and centre of a scene or path.
class SoGetBoundingBoxAction : public SoAction {
  SO_ACTION_HEADER(SoGetBoundingBoxAction)

 public:
  explicit SoGetBoundingBoxAction(const SbViewportRegion &viewportRegion);
  ~SoGetBoundingBoxAction() override;

  static void initClass();

  void setViewportRegion(const SbViewportRegion &newRegion) { vpRegion = newRegion; }
  const SbViewportRegion &getViewportRegion() const { return vpRegion; }

 protected:
  SbViewportRegion vpRegion;
};

#endif
