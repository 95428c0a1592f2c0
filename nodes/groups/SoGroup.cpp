/*
 * Keeps an ordered list of child nodes and carries actions, reading, copying and writing through
 * it. The plain per-action methods call the static two-argument doAction, which stops at the child
 * on the action's path, so a subclass that overrides the one-argument doAction must also override
 * the methods meant to follow it. Bounding boxes and matrices take their own routes, to average
 * centres or to skip children for some path codes. Reading and writing mirror each other: optional
 * field declarations, field values, then children, counted first in binary.
 */
#include "SoGroup.h"

#include "SoAction.h"
#include "SoCallbackAction.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoHandleEventAction.h"
#include "SoPickAction.h"
#include "SoSearchAction.h"
#include "SoDebugError.h"
#include "SoFieldData.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SoWriteAction.h"

SoType SoGroup::classTypeId;

// Needs SoNode's type to exist already, since it is passed as the parent. The increment gives the
// class an action method index of its own.
void SoGroup::initClass() {
  classTypeId = SoType::createType(SoNode::getClassTypeId(), "Group", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
}

SoGroup::SoGroup() : children(&childList), childList(this) {}

SoGroup::SoGroup(int nChildren) : children(&childList), childList(this, nChildren) {}

SoGroup::~SoGroup() {}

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
  // An index outside the children appends.
  if (newChildIndex < 0 || newChildIndex >= getNumChildren())
    children->append(child);
  else
    children->insert(child, newChildIndex);
}

SoNode *SoGroup::getChild(int index) const {
  // Reading a list past its end would grow it.
  if (index < 0 || index >= getNumChildren()) return nullptr;
  return (*children)[index];
}

void SoGroup::removeChild(int index) {
  if (index < 0 || index >= getNumChildren()) return;
  children->remove(index);
}

// Takes out a single entry, so a node added twice is still a child once afterwards.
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
  if (index < 0 || index >= getNumChildren()) return;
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
  // The last index is the furthest child the action needs here. With indices 1 and 4, children 0
  // to 4 are traversed, since earlier ones can set state that later ones use.
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN)
    list->traverse(action, 0, indices[numIndices - 1]);
  else
    list->traverse(action);
}

void SoGroup::doAction(SoAction *action) { doAction(action, this); }
void SoGroup::callback(SoCallbackAction *action) { doAction(action, this); }
void SoGroup::GLRender(SoGLRenderAction *action) { doAction(action, this); }
void SoGroup::handleEvent(SoHandleEventAction *action) { doAction(action, this); }
void SoGroup::pick(SoPickAction *action) { doAction(action, this); }

void SoGroup::search(SoSearchAction *action) {
  SoNode::search(action);
  if (!action->hasTerminated()) doAction(action, this);
}

void SoGroup::getMatrix(SoGetMatrixAction *action) { getMatrix(action, children); }

void SoGroup::getMatrix(SoGetMatrixAction *action, SoChildList *list) {
  int numIndices;
  const int *indices;
  switch (action->getPathCode(numIndices, indices)) {
    case SoAction::PATH_IN:
      list->traverse(action, 0, indices[numIndices - 1]);
      break;
    case SoAction::PATH_OFF:
      list->traverse(action);
      break;
    // Other codes visit no children, unlike doAction, which would traverse them all.
    default:
      break;
  }
}

void SoGroup::getBoundingBox(SoGetBoundingBoxAction *action) {
  int numIndices;
  const int *indices;
  // An empty group gives -1, so the loop over the children does not run and no centre is set.
  int last = getNumChildren() - 1;
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN) last = indices[numIndices - 1];
  boundChildren(action, last);
}

void SoGroup::addChildCentres(SoGetBoundingBoxAction *action, SoChildList *list, int last, SbVec3f &sum,
                              int &numCenters) {
  for (int i = 0; i <= last; i++) {
    list->traverse(action, i);
    // Taking and resetting the centre after each child keeps a child that sets none from being
    // counted with its predecessor's. Centres (0,0,0) and (4,0,0) plus a child without one give a
    // count of 2 and a mean of (2,0,0).
    if (action->isCenterSet()) {
      sum += action->getCenter();
      numCenters++;
      action->resetCenter();
    }
  }
}

void SoGroup::boundChildren(SoGetBoundingBoxAction *action, SoChildList *list, int last) {
  SbVec3f sum(0.0f, 0.0f, 0.0f);
  int numCenters = 0;
  addChildCentres(action, list, last, sum, numCenters);
  if (numCenters > 0) action->setCenter(sum * (1.0f / static_cast<float>(numCenters)), FALSE);
}

SbBool SoGroup::readInstance(SoInput *in, unsigned short) {
  SbBool notifyWas = enableNotify(FALSE);
  SoFieldData *fd = const_cast<SoFieldData *>(getFieldData());
  SbBool ok = TRUE;
  SbBool fieldsRead = FALSE;

  // A built-in node in binary has no leading word, so its fields are read straight away; otherwise
  // the first word decides what follows.
  if (!in->isBinary() || !isBuiltIn) {
    SbName word;
    if (in->read(word, TRUE)) {
      static const SbName fieldsWord("fields");
      if (fd != nullptr && word != fieldsWord && !in->isBinary()) {
        // In ASCII the word is a field's name or the first child's class:
        // it is handed on rather than read again.
        ok = fd->read(in, this, FALSE, word);
        fieldsRead = TRUE;
      } else if (word == fieldsWord) {
        // A class without field data still has to get past the declarations in the input, so they
        // go into a throwaway object.
        SoFieldData ignored;
        SoFieldData *target = (fd != nullptr) ? fd : &ignored;
        if (!target->readFieldTypes(in, this)) {
          SoReadError::post(in, "Bad field specifications for %s node", getTypeId().getName().getString());
          ok = FALSE;
        }
      } else if (!!word) {
        in->putBack(word.getString());
      }
    }
  }

  // Declarations only describe the fields, so their values are still to be read here; fieldsRead
  // prevents a second read when the word was handed on.
  if (ok && fd != nullptr && !fieldsRead) ok = fd->read(in, this, FALSE);
  if (ok) ok = readChildren(in);
  enableNotify(notifyWas);
  return ok;
}

SbBool SoGroup::readChildren(SoInput *in) {
  // A child not yet added when an allocation fails is left to the input,
  // which releases it when it goes.
  auto add = [&](SoNode *child) {
    try {
      addChild(child);
    } catch (...) {
      in->dropReadObject(child);
      throw;
    }
  };
  if (in->isBinary()) {
    int n;
    if (!in->read(n) || n < 0) return FALSE;
    for (int i = 0; i < n; i++) {
      if (in->shouldChildrenStop()) return FALSE;
      SoBase *child = nullptr;
      if (!SoBase::read(in, child, SoNode::getClassTypeId()) || child == nullptr) {
        // A child that was made as a node stays.
        if (child != nullptr && child->isOfType(SoNode::getClassTypeId())) add(static_cast<SoNode *>(child));
        return FALSE;
      }
      add(static_cast<SoNode *>(child));
    }
    if (in->getVersion() == 1.0f) {
      // Version 1.0 binary input ends the children with -1 even though their count was given.
      int marker;
      if (!in->read(marker) || marker != -1) return FALSE;
    }
    return TRUE;
  }

  SbBool ok = TRUE;
  for (;;) {
    if (in->shouldChildrenStop()) return FALSE;
    SoBase *child = nullptr;
    // A child read without failure is a node (the reader checked it).
    const SbBool childOk = SoBase::read(in, child, SoNode::getClassTypeId());
    // In ASCII a failed child does not end the loop: the failure is remembered and reading goes on
    // until no child comes back.
    ok = childOk && ok;
    if (child == nullptr) return ok;
    if (childOk || child->isOfType(SoNode::getClassTypeId())) {
      add(static_cast<SoNode *>(child));
    } else {
      // Anything else is not added.
      in->dropReadObject(child);
    }
  }
}

SoNode *SoGroup::copy(SbBool copyConnections) const {
  if (copyConnections) return SoNode::copy(TRUE);
  SoGroup *group = static_cast<SoGroup *>(SoNode::copy(FALSE));
  if (group == nullptr) return nullptr;
  // The copying is recursive, and a node that is a child twice becomes two separate copies.
  for (int i = 0; i < getNumChildren(); i++) group->addChild(getChild(i)->copy(FALSE));
  return group;
}

void SoGroup::write(SoWriteAction *action) { doWrite(action, nullptr); }

void SoGroup::doWrite(SoWriteAction *action, const char *className) {
  SoOutput *out = action->getOutput();
  if (out->getStage() == SoOutput::COUNT_REFS) {
    addWriteReference(out, FALSE);
    // Children are counted once per group, not once per reference.
    if (!(writeState & WRITE_MULTI_REF_BIT)) doAction(action, this);
    return;
  }

  // TRUE means nothing more is to be written for this node, so fields, children and footer are
  // skipped.
  if (writeHeader(out, className)) return;
  const SoFieldData *fd = getFieldData();
  if (fd != nullptr) {
    // The word "fields" for a node that is not built in is what readInstance looks for ahead of
    // the values.
    if (isBuiltIn)
      fd->write(out, this);
    else
      fd->write(out, this, "fields");
  }

  writeChildren(action);
  writeFooter(out);
}

void SoGroup::writeChildren(SoWriteAction *action) {
  SoOutput *out = action->getOutput();
  int numIndices;
  const int *indices;
  int last = getNumChildren() - 1;
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN) last = indices[numIndices - 1];

  if (out->isBinary()) {
    // readChildren reads exactly this many objects, so children that will not write must be left
    // out. With the path through child 3 and one of children 0 to 3 not writing, n is 3.
    int n = 0;
    for (int i = 0; i <= last; i++)
      if (getChild(i)->shouldWrite()) n++;
    out->write(n);
  }
  if (last >= 0) children->traverse(action, 0, last);
}
