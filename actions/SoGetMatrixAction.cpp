#include "SoGetMatrixAction.h"

SO_ACTION_SOURCE(SoGetMatrixAction);

void SoGetMatrixAction::initClass() {
  SO_ACTION_INIT_CLASS(SoGetMatrixAction, SoAction);
  enabledElements->enable("SoViewportRegionElement");
}

SoGetMatrixAction::SoGetMatrixAction(const SbViewportRegion &viewportRegion) : vpRegion(viewportRegion) {
  SO_ACTION_CONSTRUCTOR(SoGetMatrixAction);
}

SoGetMatrixAction::~SoGetMatrixAction() {}
