/*
 * Repeats the traversal of its children for each matrix in the list, leaving the work of a single
 * copy to a CopyTraversal object. doAction serves callbacks, rendering and bounding boxes; events
 * loop the same way without matrices, while picking, get-matrix and searches are handed to static
 * functions of the helper.
 */
#include "SoMultipleCopy.h"

#include "CopyTraversal.h"
#include "SoCallbackAction.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoHandleEventAction.h"
#include "SoPickAction.h"
#include "SoSearchAction.h"

SO_NODE_SOURCE(SoMultipleCopy);

void SoMultipleCopy::initClass() { SO_NODE_INIT_CLASS(SoMultipleCopy, SoGroup, "MultipleCopy"); }

SoMultipleCopy::SoMultipleCopy() {
  SO_NODE_CONSTRUCTOR(SoMultipleCopy);
  // With the default of one identity matrix the children are traversed once, unmoved.
  SO_NODE_ADD_FIELD(matrix, (SbMatrix::identity()));
  isBuiltIn = TRUE;
}

SoMultipleCopy::~SoMultipleCopy() {}

void SoMultipleCopy::doAction(SoAction *action) {
  CopyTraversal copies(action, this, children, TRUE);
  if (!copies.isOnPath()) return;
  const int numCopies = matrix.getNum();
  // done is asked before each copy, so a traversal that has ended skips the remaining ones. An
  // empty list visits nothing but still reaches finish.
  for (int i = 0; i < numCopies && !copies.done(); i++) copies.visit(i, matrix[i]);
  copies.finish();
}

void SoMultipleCopy::callback(SoCallbackAction *action) { doAction(action); }
void SoMultipleCopy::GLRender(SoGLRenderAction *action) { doAction(action); }
void SoMultipleCopy::getBoundingBox(SoGetBoundingBoxAction *action) { doAction(action); }
void SoMultipleCopy::pick(SoPickAction *action) { CopyTraversal::pick(action, this); }

void SoMultipleCopy::handleEvent(SoHandleEventAction *action) {
  CopyTraversal copies(action, this, children, FALSE);
  if (!copies.isOnPath()) return;
  const int numCopies = matrix.getNum();
  for (int i = 0; i < numCopies && !copies.done(); i++) copies.visit(i);
}

void SoMultipleCopy::getMatrix(SoGetMatrixAction *action) { CopyTraversal::getMatrixAlongPath(action, children); }

void SoMultipleCopy::search(SoSearchAction *action) { CopyTraversal::search(action, this, children); }
