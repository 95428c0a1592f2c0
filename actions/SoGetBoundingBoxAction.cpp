#include "SoGetBoundingBoxAction.h"

SO_ACTION_SOURCE(SoGetBoundingBoxAction);

void SoGetBoundingBoxAction::initClass() {
  SO_ACTION_INIT_CLASS(SoGetBoundingBoxAction, SoAction);
  enabledElements->enable("SoViewportRegionElement");
}

SoGetBoundingBoxAction::SoGetBoundingBoxAction(const SbViewportRegion &viewportRegion) : vpRegion(viewportRegion) {
  SO_ACTION_CONSTRUCTOR(SoGetBoundingBoxAction);
}

SoGetBoundingBoxAction::~SoGetBoundingBoxAction() {}
