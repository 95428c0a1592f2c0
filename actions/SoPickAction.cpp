#include "SoPickAction.h"

SO_ACTION_SOURCE(SoPickAction);

void SoPickAction::initClass() {
  SO_ACTION_INIT_CLASS(SoPickAction, SoAction);
  enabledElements->enable("SoViewportRegionElement");
}

SoPickAction::SoPickAction(const SbViewportRegion &viewportRegion) : vpRegion(viewportRegion) {
  SO_ACTION_CONSTRUCTOR(SoPickAction);
}

SoPickAction::~SoPickAction() {}
