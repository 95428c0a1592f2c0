#include "SoChildList.h"

#include "SoAction.h"
#include "SoDebugError.h"
#include "SoNode.h"
#include "SoPath.h"
#include "SoTempPath.h"

SoChildList::SoChildList(SoNode *parentNode) : parent(parentNode) {}

SoChildList::SoChildList(SoNode *parentNode, int size) : SoNodeList(size), parent(parentNode) {}

SoChildList::~SoChildList() {
  // Drop the children without notifying a parent that is being destroyed.
  // Every pair of the parent leaves each child's auditors, so they are
  // taken from the end, where a child shared by many groups holds the pair
  // of the group that took it last: groups destroyed last first (as a
  // group's children are) find theirs at once, and a child used many times
  // here loses one pair per use from the end.
  // All of them before any reference goes, so that no child can tell the
  // parent of a change while it goes.
  for (int i = getLength() - 1; i >= 0; i--)
    if ((*this)[i] != nullptr) (*this)[i]->removeLastAuditor(parent, SoNotRec::PARENT);
  for (int i = getLength() - 1; i >= 0; i--) SoBaseList::remove(i);
}

SbBool SoChildList::checkIndex(const char *method, int index, int limit) const {
  if (index >= 0 && index <= limit) return TRUE;
  SoDebugError::post(method, "Index %d is out of range 0 - %d", index, limit);
  return FALSE;
}

void SoChildList::removePathAuditor(SoPath *path) {
  // Looked for from the end: paths mostly go last made first (a path list
  // released, a path truncated), and the last one is removed at once.
  for (int i = auditors.getLength(); i-- > 0;) {
    if (auditors[i] == path) {
      auditors.remove(i);
      return;
    }
  }
}

void SoChildList::append(SoNode *child) {
  SoBaseList::append(child);
  child->addAuditor(parent, SoNotRec::PARENT);
  parent->startNotify();
}

void SoChildList::insert(SoNode *child, int addBefore) {
  if (!checkIndex("SoChildList::insert", addBefore, getLength())) return;
  SoBaseList::insert(child, addBefore);
  for (int i = 0; i < auditors.getLength(); i++) static_cast<SoPath *>(auditors.get(i))->insertIndex(parent, addBefore);
  child->addAuditor(parent, SoNotRec::PARENT);
  parent->startNotify();
}

void SoChildList::remove(int which) {
  if (!checkIndex("SoChildList::remove", which, getLength() - 1)) return;
  (*this)[which]->removeAuditor(parent, SoNotRec::PARENT);
  for (int i = 0; i < auditors.getLength(); i++) static_cast<SoPath *>(auditors.get(i))->removeIndex(parent, which);
  SoBaseList::remove(which);
  parent->startNotify();
}

void SoChildList::truncate(int start) {
  if (start < 0) start = 0;
  for (int which = getLength() - 1; which >= start; which--) {
    // Removing every child takes every pair of the parent: from the end,
    // as in the destructor.
    if (start == 0)
      (*this)[which]->removeLastAuditor(parent, SoNotRec::PARENT);
    else
      (*this)[which]->removeAuditor(parent, SoNotRec::PARENT);
    for (int i = 0; i < auditors.getLength(); i++) static_cast<SoPath *>(auditors.get(i))->removeIndex(parent, which);
    SoBaseList::remove(which);
  }
  parent->startNotify();
}

void SoChildList::copy(const SoChildList &list) {
  if (&list == this) return;
  truncate(0);
  SoBaseList::copy(list);
  for (int i = 0; i < getLength(); i++) (*this)[i]->addAuditor(parent, SoNotRec::PARENT);
  parent->startNotify();
}

void SoChildList::set(int which, SoNode *child) {
  if (!checkIndex("SoChildList::set", which, getLength() - 1)) return;
  (*this)[which]->removeAuditor(parent, SoNotRec::PARENT);
  for (int i = 0; i < auditors.getLength(); i++)
    static_cast<SoPath *>(auditors.get(i))->replaceIndex(parent, which, child);
  SoBaseList::set(which, child);
  child->addAuditor(parent, SoNotRec::PARENT);
  parent->startNotify();
}

void SoChildList::traverse(SoAction *action, int firstChild, int lastChild) {
  if (firstChild < 0) firstChild = 0;
  if (lastChild >= getLength()) lastChild = getLength() - 1;
  SoAction::PathCode code = action->getCurPathCode();
  if (code == SoAction::PATH_NONE || code == SoAction::PATH_BELOW) {
    SoTempPath &curPath = action->getCurPathForUpdate();
    for (int i = firstChild; i <= lastChild; i++) {
      SoNode *child = (*this)[i];
      curPath.simpleAppend(child, i);
      action->traverse(child);
      curPath.simplePop();
      if (action->hasTerminated()) break;
    }
    return;
  }
  for (int i = firstChild; i <= lastChild; i++) {
    SoNode *child = (*this)[i];
    SoAction::PathCode before = action->getCurPathCode();
    if (before == SoAction::PATH_OFF && !child->affectsState()) continue;
    action->pushCurPath(i);
    if (action->getCurPathCode() != SoAction::PATH_OFF || child->affectsState()) action->traverse(child);
    action->popCurPath(before);
    if (action->hasTerminated()) break;
  }
}
