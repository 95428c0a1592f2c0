/*
 * Keeps an ordered list of child nodes, which the group creates and deletes, and passes actions on
 * to them. The versions of removeChild and replaceChild that take a node look up its index and
 * hand over to the index versions. doAction works on the node it is given, not on the group's own
 * list.
 */
#include "SoGroup.h"

#include "SoAction.h"
#include "SoDebugError.h"

SoType SoGroup::classTypeId;

void SoGroup::initClass() {
  // SoNode must be registered first, because its type is the parent here; the increment leaves the
  // next index to the class after this one.
  classTypeId = SoType::createType(SoNode::getClassTypeId(), "Group", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
}

SoGroup::SoGroup() : children(new SoChildList(this)) {}

SoGroup::SoGroup(int nChildren) : children(new SoChildList(this, nChildren)) {}

SoGroup::~SoGroup() { delete children; }

void SoGroup::addChild(SoNode *child) {
  if (child == nullptr) {
    SoDebugError::post("SoGroup::addChild", "Child is NULL");
    return;
  }
  children->append(child);
}

void SoGroup::insertChild(SoNode *child, int newChildIndex) {
  if (child == nullptr) {
    SoDebugError::post("SoGroup::insertChild", "Child is NULL");
    return;
  }
  children->insert(child, newChildIndex);
}

void SoGroup::removeChild(int index) { children->remove(index); }

void SoGroup::removeChild(SoNode *child) {
  int index = findChild(child);
  if (index < 0) {
    SoDebugError::post("SoGroup::removeChild", "Node to remove is not a child");
    return;
  }
  removeChild(index);
}

void SoGroup::replaceChild(int index, SoNode *newChild) {
  if (newChild == nullptr) {
    SoDebugError::post("SoGroup::replaceChild", "New child is NULL");
    return;
  }
  children->set(index, newChild);
}

void SoGroup::replaceChild(SoNode *oldChild, SoNode *newChild) {
  int index = findChild(oldChild);
  if (index < 0) {
    SoDebugError::post("SoGroup::replaceChild", "Node to replace is not a child");
    return;
  }
  replaceChild(index, newChild);
}

void SoGroup::doAction(SoAction *action, SoNode *node) {
  SoChildList *list = node->getChildren();
  if (list == nullptr) return;
  int numIndices;
  const int *indices;
  // When the path leads on through this node, traversal stops at the child on the path: indices 1,
  // 4 give the range 0 to 4.
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN)
    list->traverse(action, 0, indices[numIndices - 1]);
  else
    list->traverse(action);
}

SbBool SoGroup::readInstance(SoInput *, unsigned short) {
  // Groups are read once the scene reader is part of the toolkit.
  return FALSE;
}
