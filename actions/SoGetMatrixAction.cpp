/*
 * Starts each traversal from identity matrices and the stored viewport region, so the results
 * belong to one application of the action.
 */
#include "SoGetMatrixAction.h"

#include "SoViewportRegionElement.h"

SO_ACTION_SOURCE(SoGetMatrixAction);

void SoGetMatrixAction::initClass() {
  SO_ACTION_INIT_CLASS(SoGetMatrixAction, SoAction);
  enabledElements->enable("SoViewportRegionElement");
}

SoGetMatrixAction::SoGetMatrixAction(const SbViewportRegion &viewportRegion) : vpRegion(viewportRegion) {
  SO_ACTION_CONSTRUCTOR(SoGetMatrixAction);
  matrix.makeIdentity();
  inverse.makeIdentity();
  textureMatrix.makeIdentity();
  textureInverse.makeIdentity();
}

SoGetMatrixAction::~SoGetMatrixAction() {}

void SoGetMatrixAction::beginTraversal(SoNode *node) {
  SoViewportRegionElement::set(getState(), vpRegion);
  // The constructor's reset covers only the first apply; without this one a second apply would
  // build on the matrices left by the first.
  matrix.makeIdentity();
  inverse.makeIdentity();
  textureMatrix.makeIdentity();
  textureInverse.makeIdentity();
  traverse(node);
}
