/*
 * Manages the objects that node, engine and path fields hold, and passes them between fields and
 * files. A path slot is paired with a head slot that remembers which node carries the field's
 * auditor entry, so the entry can be taken off that node even after the path's head has changed.
 * Head slots take no reference themselves.
 */
#include "SoFieldObjects.h"

#include "SoEngine.h"
#include "SoField.h"
#include "SoInput.h"
#include "SoNode.h"
#include "SoOutput.h"
#include "SoPath.h"
#include "SoWriteAction.h"

namespace SoFieldObjects {

namespace {
SoNode *headOf(SoPath *path) { return (path != nullptr && path->getLength() > 0) ? path->getHead() : nullptr; }
}  // namespace

void holdPath(SoField *field, SoPath *&slot, SoNode *&headSlot, SoPath *obj) {
  // Taken before the old path is released, since both may be the same object. Storing a path again
  // whose count is 1 gives 2, 1, 2 and finally 1.
  if (obj != nullptr) obj->ref();
  if (slot != nullptr) {
    slot->removeAuditor(field, SoNotRec::FIELD);
    // Done before the unref below, which may destroy the path and with it nodes that only the path
    // kept alive.
    if (headSlot != nullptr) headSlot->removeAuditor(field, SoNotRec::FIELD);
    headSlot = nullptr;
    slot->unref();
  }
  slot = obj;
  if (obj != nullptr) {
    obj->ref();
    obj->addAuditor(field, SoNotRec::FIELD);
    headSlot = headOf(obj);
    if (headSlot != nullptr) headSlot->addAuditor(field, SoNotRec::FIELD);
    obj->unref();
  }
}

void followHead(SoField *field, SoPath *path, SoNode *&headSlot) {
  SoNode *head = headOf(path);
  // An unchanged head keeps its single auditor entry; two empty heads also end here.
  if (head == headSlot) return;
  if (headSlot != nullptr) headSlot->removeAuditor(field, SoNotRec::FIELD);
  headSlot = head;
  if (head != nullptr) head->addAuditor(field, SoNotRec::FIELD);
}

void resizePaths(SoField *field, SoPath **&values, SoNode **&heads, int oldNum, int newNum) {
  SoPath **newValues = nullptr;
  SoNode **newHeads = nullptr;
  if (newNum > 0) {
    newValues = new SoPath *[newNum];
    newHeads = new SoNode *[newNum];
    int keep = oldNum < newNum ? oldNum : newNum;
    for (int i = 0; i < keep; i++) {
      // Kept entries move with the reference and auditor entries they already have, so no counts
      // change.
      newValues[i] = values[i];
      newHeads[i] = heads[i];
    }
    for (int i = keep; i < newNum; i++) {
      newValues[i] = nullptr;
      newHeads[i] = nullptr;
    }
  }
  // Dropped entries are released from the old arrays before these are deleted. Going from 3 to 1
  // releases entries 1 and 2; a negative newNum counts as 0 and releases all.
  for (int i = newNum > 0 ? newNum : 0; i < oldNum; i++) holdPath(field, values[i], heads[i], nullptr);
  delete[] values;
  delete[] heads;
  values = newValues;
  heads = newHeads;
}

SbBool readObject(SoInput *in, SoType expectedType, SoBase *&base) {
  base = nullptr;
  SbName name;
  if (in->read(name, FALSE)) {
    if (name == "NULL") return TRUE;
    // Any other word starts the object itself, so it goes back for SoBase::read.
    if (name.getLength() > 0) in->putBack(name.getString());
  }
  SoBase *read = nullptr;
  // Reads into a local, so that base stays null on failure even when an object was made.
  SbBool ok = SoBase::read(in, read, expectedType);
  if (ok) {
    base = read;
    return TRUE;
  }
  // An object that was made but failed (the wrong type, a bad body) is
  // not kept.
  in->dropReadObject(read);
  return FALSE;
}

void writeObject(SoOutput *out, SoNode *node) {
  if (node == nullptr)
    out->write("NULL");
  else
    node->writeInstance(out);
}

void writeObject(SoOutput *out, SoEngine *engine) {
  if (engine == nullptr)
    out->write("NULL");
  else
    engine->writeInstance(out);
}

void writeObject(SoOutput *out, SoPath *path) {
  if (path == nullptr) {
    out->write("NULL");
    return;
  }
  SoWriteAction wa(out);
  wa.continueToApply(path);
}

// Uses the same call as writing; the stage of the output decides whether it counts or writes.
void countRefs(SoOutput *out, SoNode *node) {
  if (node != nullptr) node->writeInstance(out);
}

void countRefs(SoOutput *out, SoEngine *engine) {
  if (engine != nullptr) engine->addWriteReference(out, FALSE);
}

void countRefs(SoOutput *out, SoPath *path) {
  if (path == nullptr) return;
  SoWriteAction wa(out);
  wa.continueToApply(path);
}

}  // namespace SoFieldObjects
