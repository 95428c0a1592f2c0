#include "SoRayPickAction.h"

SO_ACTION_SOURCE(SoRayPickAction);

void SoRayPickAction::initClass() {
  SO_ACTION_INIT_CLASS(SoRayPickAction, SoPickAction);
  enabledElements->enable("SoPickRayElement");
}

SoRayPickAction::SoRayPickAction(const SbViewportRegion &viewportRegion) : SoPickAction(viewportRegion) {
  SO_ACTION_CONSTRUCTOR(SoRayPickAction);
}

SoRayPickAction::~SoRayPickAction() {}
