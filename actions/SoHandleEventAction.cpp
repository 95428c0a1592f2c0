#include "SoHandleEventAction.h"

SO_ACTION_SOURCE(SoHandleEventAction);

void SoHandleEventAction::initClass() {
  SO_ACTION_INIT_CLASS(SoHandleEventAction, SoAction);
  enabledElements->enable("SoViewportRegionElement");
}

SoHandleEventAction::SoHandleEventAction(const SbViewportRegion &viewportRegion) : vpRegion(viewportRegion) {
  SO_ACTION_CONSTRUCTOR(SoHandleEventAction);
}

SoHandleEventAction::~SoHandleEventAction() {}
