/*
 * Lets an action into its children where the action's current path, less the switch itself, ends
 * with the wanted path. SoGroup's per-action methods do not call the virtual doAction, so those
 * that must obey the test are overridden here; callback is not, and keeps visiting all children.
 */
#include "SoPathSwitch.h"

#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoHandleEventAction.h"
#include "SoPath.h"
#include "SoPickAction.h"
#include "SoSearchAction.h"

SO_NODE_SOURCE(SoPathSwitch);

void SoPathSwitch::initClass() { SO_NODE_INIT_CLASS(SoPathSwitch, SoGroup, "PathSwitch"); }

SoPathSwitch::SoPathSwitch() {
  SO_NODE_CONSTRUCTOR(SoPathSwitch);
  SO_NODE_ADD_FIELD(path, (nullptr));
  isBuiltIn = TRUE;
}

SoPathSwitch::SoPathSwitch(int nChildren) : SoGroup(nChildren) {
  SO_NODE_CONSTRUCTOR(SoPathSwitch);
  SO_NODE_ADD_FIELD(path, (nullptr));
  isBuiltIn = TRUE;
}

SoPathSwitch::~SoPathSwitch() {}

SbBool SoPathSwitch::matchesPath(const SoPath *wanted, const SoPath *current) {
  const int n = wanted->getLength();
  if (n == 0) return TRUE;
  const int m = current->getLength();
  // The switch takes up one node of the current path, so at least n + 1 are needed; this also
  // keeps c from going below 0.
  if (n >= m) return FALSE;
  // The wanted path's tail against the node just above the switch, and so
  // on towards the heads; indices count only below both heads.
  for (int i = 0; i < n; i++) {
    // With lengths 2 and 4, wanted nodes 1 and 0 are compared with current nodes 2 and 1.
    const int w = n - 1 - i;
    const int c = m - 2 - i;
    if (wanted->getNode(w) != current->getNode(c)) return FALSE;
    if (w > 0 && c > 0 && wanted->getIndex(w) != current->getIndex(c)) return FALSE;
  }
  return TRUE;
}

SbBool SoPathSwitch::matches(SoAction *action) const {
  const SoPath *wanted = path.getValue();
  return wanted != nullptr && matchesPath(wanted, action->getCurPath());
}

void SoPathSwitch::doAction(SoAction *action) {
  if (matches(action)) SoGroup::doAction(action);
}

void SoPathSwitch::GLRender(SoGLRenderAction *action) { doAction(action); }
void SoPathSwitch::pick(SoPickAction *action) { doAction(action); }
void SoPathSwitch::getBoundingBox(SoGetBoundingBoxAction *action) { doAction(action); }
void SoPathSwitch::handleEvent(SoHandleEventAction *action) { doAction(action); }

void SoPathSwitch::getMatrix(SoGetMatrixAction *action) {
  // Calls SoGroup::getMatrix because doAction would also traverse the children for path codes that
  // must add none.
  if (matches(action)) SoGroup::getMatrix(action);
}

void SoPathSwitch::search(SoSearchAction *action) {
  // A search of everything ignores the test and enters the children regardless.
  if (action->isSearchingAll()) {
    SoGroup::search(action);
  } else {
    SoNode::search(action);
    if (!action->hasTerminated()) doAction(action);
  }
}
