/*
 * Gathers clipping planes during traversal, each kept with the model matrix current when it was
 * added. add appends a record to the element for the current depth, push copies the record
 * pointers from the level below, and get derives the world plane on request. startIndex divides
 * the borrowed records from the owned ones.
 */
#include "SoClipPlaneElement.h"

#include "SoModelMatrixElement.h"
#include "SoNode.h"
#include "SoState.h"

SO_ELEMENT_SOURCE(SoClipPlaneElement);

void SoClipPlaneElement::initClass() { SO_ELEMENT_INIT_CLASS(SoClipPlaneElement, SoAccumulatedElement); }

SoClipPlaneElement::SoClipPlaneElement() : startIndex(0) {}

SoClipPlaneElement::~SoClipPlaneElement() { deleteOwnPlanes(); }

void SoClipPlaneElement::deleteOwnPlanes() {
  // With startIndex 2 and three records, only record 2 is deleted; records 0 and 1 belong to
  // instances below, which must outlive the pointers copied from them.
  for (int i = startIndex; i < planes.getLength(); i++) delete record(i);
  planes.truncate(startIndex);
}

void SoClipPlaneElement::init(SoState *) {
  // Own records are deleted while startIndex still marks them; resetting it first would make
  // borrowed records look owned.
  deleteOwnPlanes();
  planes.truncate(0);
  startIndex = 0;
}

void SoClipPlaneElement::push(SoState *state) {
  SoAccumulatedElement::push(state);
  const SoClipPlaneElement *below = static_cast<const SoClipPlaneElement *>(getNextInStack());
  planes.copy(below->planes);
  startIndex = planes.getLength();
}

void SoClipPlaneElement::pop(SoState *, const SoElement *prevTopElement) {
  // The popped instance deletes the planes it added when it is freed.
  static_cast<void>(prevTopElement);
}

void SoClipPlaneElement::add(SoState *state, SoNode *node, const SbPlane &plane) {
  SoClipPlaneElement *elt = static_cast<SoClipPlaneElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  elt->addToElt(plane, SoModelMatrixElement::get(state));
  if (node != nullptr) elt->addNodeId(node);
}

const SoClipPlaneElement *SoClipPlaneElement::getInstance(SoState *state) {
  return static_cast<const SoClipPlaneElement *>(getConstElement(state, classStackIndex));
}

void SoClipPlaneElement::addToElt(const SbPlane &plane, const SbMatrix &modelMatrix) {
  PlaneRecord *r = new PlaneRecord;
  r->objPlane = plane;
  r->worldPlane = plane;
  r->objToWorld = modelMatrix;
  planes.append(r);
}

const SbPlane &SoClipPlaneElement::get(int index, SbBool inWorldSpace) const {
  const PlaneRecord *r = record(index);
  if (!inWorldSpace) return r->objPlane;
  // Starts again from objPlane at each call, since transforming the stored result again would
  // apply the matrix twice.
  r->worldPlane = r->objPlane;
  r->worldPlane.transform(r->objToWorld);
  return r->worldPlane;
}
