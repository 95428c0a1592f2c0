/*
 * Gives picking actions their common start: the viewport region goes into the traversal state
 * before the scene is traversed.
 */
#include "SoPickAction.h"

#include "SoViewportRegionElement.h"

SO_ACTION_SOURCE(SoPickAction);

void SoPickAction::initClass() {
  SO_ACTION_INIT_CLASS(SoPickAction, SoAction);
  enabledElements->enable("SoViewportRegionElement");
}

SoPickAction::SoPickAction(const SbViewportRegion &viewportRegion) : vpRegion(viewportRegion), culling(TRUE) {
  SO_ACTION_CONSTRUCTOR(SoPickAction);
}

SoPickAction::~SoPickAction() {}

void SoPickAction::beginTraversal(SoNode *node) {
  // Set first, so nodes can read the region during traversal.
  SoViewportRegionElement::set(getState(), vpRegion);
  traverse(node);
}
