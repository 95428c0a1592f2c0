/*
 * Runs a group's children once per copy, with the copy's number in the switch element and an
 * optional transformation on the model matrix. A caller makes one object per traversal, checks
 * isOnPath(), calls visit() in a loop guarded by done(), and ends with finish(). Centres add up
 * over the visits until finish() averages them.
 */
#include "CopyTraversal.h"

#include "SbMatrix.h"
#include "SoAction.h"
#include "SoChildList.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGroup.h"
#include "SoModelMatrixElement.h"
#include "SoNode.h"
#include "SoPickAction.h"
#include "SoSearchAction.h"
#include "SoState.h"
#include "SoSwitch.h"
#include "SoSwitchElement.h"

CopyTraversal::CopyTraversal(SoAction *action, SoNode *node, SoChildList *children, SbBool withCentres)
    : action(action),
      node(node),
      children(children),
      bboxAction(withCentres && action->isOfType(SoGetBoundingBoxAction::getClassTypeId())
                     ? static_cast<SoGetBoundingBoxAction *>(action)
                     : nullptr),
      lastChild(getLastChild(action, children)),
      centreSum(0.0f, 0.0f, 0.0f),
      numCentres(0) {}

// An empty group that is not off the path gives -1 and still counts as on it; only -2 makes
// isOnPath() FALSE.
int CopyTraversal::getLastChild(SoAction *action, SoChildList *children) {
  int numIndices;
  const int *indices;
  switch (action->getPathCode(numIndices, indices)) {
    case SoAction::PATH_IN:
      return indices[numIndices - 1];
    case SoAction::PATH_OFF:
      return -2;
    default:
      return children->getLength() - 1;
  }
}

SbBool CopyTraversal::done() const { return action->hasTerminated(); }

void CopyTraversal::visit(int copyNumber, const SbMatrix &matrix) { visitCopy(copyNumber, MATRIX, &matrix, nullptr); }

void CopyTraversal::visit(int copyNumber, const SbVec3f &translation) {
  visitCopy(copyNumber, TRANSLATION, nullptr, &translation);
}

void CopyTraversal::visit(int copyNumber) { visitCopy(copyNumber, NONE, nullptr, nullptr); }

void CopyTraversal::visitCopy(int copyNumber, Transform kind, const SbMatrix *matrix, const SbVec3f *translation) {
  if (!isOnPath()) return;
  SoState *state = action->getState();
  // The push and pop keep the number, the transformation and what the children set out of the next
  // copy.
  state->push();
  SoSwitchElement::set(state, node, copyNumber);
  if (kind == MATRIX) SoModelMatrixElement::mult(state, node, *matrix);
  if (kind == TRANSLATION) SoModelMatrixElement::translateBy(state, node, *translation);
  if (bboxAction != nullptr) {
    SoGroup::addChildCentres(bboxAction, children, lastChild, centreSum, numCentres);
  } else if (lastChild >= 0) {
    children->traverse(action, 0, lastChild);
  }
  state->pop();
}

void CopyTraversal::finish() {
  // Without any collected centre the action's own stays, and the division by zero is avoided.
  if (bboxAction != nullptr && numCentres > 0)
    bboxAction->setCenter(centreSum * (1.0f / static_cast<float>(numCentres)), FALSE);
}

void CopyTraversal::pick(SoPickAction *action, SoNode *node) {
  const SbBool culling = action->isCullingEnabled();
  action->enableCulling(FALSE);
  node->doAction(action);
  // Puts back the caller's setting, which may have been off already.
  action->enableCulling(culling);
}

void CopyTraversal::search(SoSearchAction *action, SoNode *node, SoChildList *children) {
  // The qualified call bypasses virtual dispatch, which could lead back here through the node's
  // own search().
  node->SoNode::search(action);
  if (action->hasTerminated()) return;
  int last = getLastChild(action, children);
  if (last == -2) {
    if (!action->isSearchingAll()) return;
    last = children->getLength() - 1;
  }
  if (last < 0) return;
  SoState *state = action->getState();
  state->push();
  SoSwitchElement::set(state, node, SoSwitch::SO_SWITCH_ALL);
  children->traverse(action, 0, last);
  state->pop();
}

void CopyTraversal::getMatrixAlongPath(SoAction *action, SoChildList *children) {
  int numIndices;
  const int *indices;
  // getLastChild() would not serve here, as it names the final child when the action has no path.
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN)
    children->traverse(action, 0, indices[numIndices - 1]);
}
