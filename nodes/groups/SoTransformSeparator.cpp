/*
 * Traverses the children as a plain group does and afterwards puts back the model matrix that was
 * in force before them. The matrix is saved first, SoGroup does the work, and restoreMatrix
 * follows; gathering a matrix along a path is the one case that restores nothing.
 */
#include "SoTransformSeparator.h"

#include "SbMatrix.h"
#include "SoCallbackAction.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoModelMatrixElement.h"
#include "SoPickAction.h"

SO_NODE_SOURCE(SoTransformSeparator);

void SoTransformSeparator::initClass() { SO_NODE_INIT_CLASS(SoTransformSeparator, SoGroup, "TransformSeparator"); }

SoTransformSeparator::SoTransformSeparator() {
  SO_NODE_CONSTRUCTOR(SoTransformSeparator);
  isBuiltIn = TRUE;
}

SoTransformSeparator::SoTransformSeparator(int nChildren) : SoGroup(nChildren) {
  SO_NODE_CONSTRUCTOR(SoTransformSeparator);
  isBuiltIn = TRUE;
}

SoTransformSeparator::~SoTransformSeparator() {}

namespace {

// Brings the model matrix back to saved (no push or pop: every other
// element the children set stays).
void restoreMatrix(SoAction *action, SoNode *node, const SbMatrix &saved) {
  SoState *state = action->getState();
  // The matrix is only ever multiplied, so it is first brought to identity. With a saved shift of
  // 2 and a child's shift of 3 the current one is 5; its inverse leads to 0, and saved back to 2.
  SoModelMatrixElement::mult(state, node, SoModelMatrixElement::get(state).inverse());
  SoModelMatrixElement::mult(state, node, saved);
}

}  // namespace

void SoTransformSeparator::doAction(SoAction *action) {
  // This has to be a copy, as the children change the element's matrix while they are traversed.
  const SbMatrix saved = SoModelMatrixElement::get(action->getState());
  SoGroup::doAction(action);
  restoreMatrix(action, this, saved);
}

void SoTransformSeparator::callback(SoCallbackAction *action) { doAction(action); }
void SoTransformSeparator::GLRender(SoGLRenderAction *action) { doAction(action); }
void SoTransformSeparator::pick(SoPickAction *action) { doAction(action); }

void SoTransformSeparator::getBoundingBox(SoGetBoundingBoxAction *action) {
  const SbMatrix saved = SoModelMatrixElement::get(action->getState());
  SoGroup::getBoundingBox(action);
  restoreMatrix(action, this, saved);
}

void SoTransformSeparator::getMatrix(SoGetMatrixAction *action) {
  int numIndices;
  const int *indices;
  // The last child visited leads on to the end of the path, so its transforms must remain. When
  // the path does not go on into a child, nothing in here counts.
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN)
    children->traverse(action, 0, indices[numIndices - 1]);
}
