/*
 * Sends actions to the children that whichChild names and records that choice in SoSwitchElement,
 * where later switches can inherit it. Most methods lead to doAction, which reads the path, and
 * from there to doChild, which makes the choice. Nothing is pushed or popped here, so the choice
 * and the children's state changes stay in force until an enclosing group restores the state.
 */
#include "SoSwitch.h"

#include "SoCallbackAction.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoHandleEventAction.h"
#include "SoPickAction.h"
#include "SoSearchAction.h"
#include "SoSwitchElement.h"

SO_NODE_SOURCE(SoSwitch);

void SoSwitch::initClass() { SO_NODE_INIT_CLASS(SoSwitch, SoGroup, "Switch"); }

SoSwitch::SoSwitch() {
  SO_NODE_CONSTRUCTOR(SoSwitch);
  SO_NODE_ADD_FIELD(whichChild, (SO_SWITCH_NONE));
  isBuiltIn = TRUE;
}

SoSwitch::SoSwitch(int nChildren) : SoGroup(nChildren) {
  SO_NODE_CONSTRUCTOR(SoSwitch);
  SO_NODE_ADD_FIELD(whichChild, (SO_SWITCH_NONE));
  isBuiltIn = TRUE;
}

SoSwitch::~SoSwitch() {}

void SoSwitch::doAction(SoAction *action) {
  int numIndices;
  const int *indices;
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN) {
    // The path does not override the choice: with whichChild 1 and a path through child 2, nothing
    // is visited.
    for (int i = 0; i < numIndices; i++) doChild(action, indices[i]);
  } else {
    doChild(action, -1);
  }
}

void SoSwitch::doChild(SoAction *action, int matchIndex) {
  const int numChildren = getNumChildren();
  int which = whichChild.isIgnored() ? SO_SWITCH_NONE : static_cast<int>(whichChild.getValue());
  if (which == SO_SWITCH_INHERIT) {
    which = SoSwitchElement::get(action->getState());
    // Inherited from a switch with more children: wrap round; with no
    // children of its own there is nothing to choose.
    if (which >= 0) {
      if (numChildren == 0) return;
      // An inherited 5 with 3 children gives child 2. Negative values skip this and keep their
      // meaning of none or all.
      which %= numChildren;
    }
  } else {
    // Only a switch's own choice is recorded; one that inherits leaves the outer value, not
    // wrapped, for the switches after it.
    SoSwitchElement::set(action->getState(), this, which);
  }
  if (which == SO_SWITCH_ALL) {
    const int last = matchIndex >= 0 ? matchIndex : numChildren - 1;
    if (action->isOfType(SoGetBoundingBoxAction::getClassTypeId()))
      boundChildren(static_cast<SoGetBoundingBoxAction *>(action), last);
    else
      children->traverse(action, 0, last);
  } else if (which >= 0 && which < numChildren) {
    // Values below -3 and past the last child choose nothing.
    if (matchIndex < 0 || matchIndex == which) children->traverse(action, which);
  }
}

void SoSwitch::callback(SoCallbackAction *action) { doAction(action); }
void SoSwitch::GLRender(SoGLRenderAction *action) { doAction(action); }
void SoSwitch::pick(SoPickAction *action) { doAction(action); }
void SoSwitch::getBoundingBox(SoGetBoundingBoxAction *action) { doAction(action); }
void SoSwitch::handleEvent(SoHandleEventAction *action) { doAction(action); }

void SoSwitch::getMatrix(SoGetMatrixAction *action) {
  int numIndices;
  const int *indices;
  const SoAction::PathCode code = action->getPathCode(numIndices, indices);
  // A switch off the path counts too: the transform of its chosen child reaches later siblings,
  // which may be on the path.
  if (code == SoAction::PATH_IN || code == SoAction::PATH_OFF) doAction(action);
}

void SoSwitch::search(SoSearchAction *action) {
  // A search of everything enters children that are not chosen. Otherwise the switch itself is
  // tested first, and the chosen child only if that did not end the search.
  if (action->isSearchingAll()) {
    SoGroup::search(action);
  } else {
    SoNode::search(action);
    if (!action->hasTerminated()) doAction(action);
  }
}
