#ifndef GLIMMORA_SOFIELDOBJECTS_H
#define GLIMMORA_SOFIELDOBJECTS_H

// What the node, path and engine fields share: holding an object (a
// reference and an auditor entry per entry), resizing pointer arrays,
// reading, writing and counting the objects.

#include "SbBasic.h"
#include "SoBase.h"
#include "SoNotRec.h"
#include "SoType.h"

class SoEngine;
class SoField;
class SoInput;
class SoNode;
class SoOutput;
class SoPath;

namespace SoFieldObjects {

// The slot takes obj: the new object is referenced and audited by field,
// the old one loses both (which may destroy it). Storing the object the
// slot holds already changes nothing in its count.
template <class T>
void hold(SoField *field, T *&slot, T *obj) {
  if (obj != nullptr) obj->ref();
  if (slot != nullptr) {
    slot->removeAuditor(field, SoNotRec::FIELD);
    slot->unref();
  }
  slot = obj;
  if (obj != nullptr) {
    obj->ref();
    obj->addAuditor(field, SoNotRec::FIELD);
    obj->unref();
  }
}

// A path slot also audits the path's head node (headSlot).
void holdPath(SoField *field, SoPath *&slot, SoNode *&headSlot, SoPath *obj);
// Moves the auditor entry of field to the path's current head.
void followHead(SoField *field, SoPath *path, SoNode *&headSlot);

// Resizes a pointer array to exactly newNum entries: entries past newNum
// are released, new ones are NULL.
template <class T>
void resize(SoField *field, T **&values, int oldNum, int newNum) {
  T **newValues = nullptr;
  if (newNum > 0) {
    newValues = new T *[newNum];
    int keep = oldNum < newNum ? oldNum : newNum;
    for (int i = 0; i < keep; i++) newValues[i] = values[i];
    for (int i = keep; i < newNum; i++) newValues[i] = nullptr;
  }
  for (int i = newNum > 0 ? newNum : 0; i < oldNum; i++) hold<T>(field, values[i], nullptr);
  delete[] values;
  values = newValues;
}
void resizePaths(SoField *field, SoPath **&values, SoNode **&heads, int oldNum, int newNum);

// "NULL", or an object (a definition, a USE reference) of the expected
// type. On failure base is NULL.
SbBool readObject(SoInput *in, SoType expectedType, SoBase *&base);

void writeObject(SoOutput *out, SoNode *node);
void writeObject(SoOutput *out, SoEngine *engine);
void writeObject(SoOutput *out, SoPath *path);

void countRefs(SoOutput *out, SoNode *node);
void countRefs(SoOutput *out, SoEngine *engine);
void countRefs(SoOutput *out, SoPath *path);

}  // namespace SoFieldObjects

#endif
