/*
 * Accumulates a local matrix beside the model matrix, for taking bounding boxes into a separator's
 * space. Each push inherits the local matrix and remembers the model matrix of that moment, which
 * set later uses to turn an absolute matrix into a relative one. The other changes go through
 * fetch and do nothing when it gives NULL, while resetAll and get read the state directly.
 */
#include "SoLocalBBoxMatrixElement.h"

#include "SoDebugError.h"
#include "SoModelMatrixElement.h"
#include "SoState.h"

SO_ELEMENT_SOURCE(SoLocalBBoxMatrixElement);

void SoLocalBBoxMatrixElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoLocalBBoxMatrixElement, SoElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoLocalBBoxMatrixElement::SoLocalBBoxMatrixElement() {
  localMatrix.makeIdentity();
  modelMatrixAtPush.makeIdentity();
}

SoLocalBBoxMatrixElement::~SoLocalBBoxMatrixElement() {}

void SoLocalBBoxMatrixElement::init(SoState *) {
  localMatrix.makeIdentity();
  // With the identity here, a set at the bottom of the stack stores its matrix unchanged.
  modelMatrixAtPush.makeIdentity();
}

void SoLocalBBoxMatrixElement::push(SoState *state) {
  // Needs the covered instance to be linked already; it is used without a NULL check.
  localMatrix = static_cast<const SoLocalBBoxMatrixElement *>(getNextInStack())->localMatrix;
  // Inverted by set() alone, which few traversals reach.
  modelMatrixAtPush = SoModelMatrixElement::get(state);
}

SoLocalBBoxMatrixElement *SoLocalBBoxMatrixElement::fetch(SoState *state) {
  return static_cast<SoLocalBBoxMatrixElement *>(getElement(state, classStackIndex));
}

void SoLocalBBoxMatrixElement::makeIdentity(SoState *state) {
  SoLocalBBoxMatrixElement *elt = fetch(state);
  // The remembered model matrix stays, so a later set is still relative to the push.
  if (elt != nullptr) elt->localMatrix.makeIdentity();
}

void SoLocalBBoxMatrixElement::set(SoState *state, const SbMatrix &matrix) {
  SoLocalBBoxMatrixElement *elt = fetch(state);
  // Cancels the part already present at the push: with a translation of (5, 0, 0) then and (7, 0,
  // 0) passed now, the local matrix becomes a translation of (2, 0, 0).
  if (elt != nullptr) elt->localMatrix = matrix * elt->modelMatrixAtPush.inverse();
}

void SoLocalBBoxMatrixElement::mult(SoState *state, const SbMatrix &matrix) {
  SoLocalBBoxMatrixElement *elt = fetch(state);
  // The new matrix goes on the left of the accumulated one; rotateBy keeps the same order.
  if (elt != nullptr) elt->localMatrix.multLeft(matrix);
}

void SoLocalBBoxMatrixElement::translateBy(SoState *state, const SbVec3f &t) {
  SoLocalBBoxMatrixElement *elt = fetch(state);
  if (elt == nullptr) return;
  SoModelMatrixElement::translateMatrix(elt->localMatrix, t);
}

void SoLocalBBoxMatrixElement::rotateBy(SoState *state, const SbRotation &rotation) {
  SoLocalBBoxMatrixElement *elt = fetch(state);
  if (elt == nullptr) return;
  SbMatrix r;
  rotation.getValue(r);
  elt->localMatrix.multLeft(r);
}

void SoLocalBBoxMatrixElement::scaleBy(SoState *state, const SbVec3f &s) {
  SoLocalBBoxMatrixElement *elt = fetch(state);
  if (elt == nullptr) return;
  SoModelMatrixElement::scaleMatrix(elt->localMatrix, s);
}

void SoLocalBBoxMatrixElement::resetAll(SoState *state) {
  const SoElement *top = state != nullptr ? state->getConstElement(classStackIndex) : nullptr;
  // Writes to the instances in place rather than through getElement, so the covered ones change
  // too and the identity remains after a pop. The remembered model matrices are untouched.
  for (SoElement *e = const_cast<SoElement *>(top); e != nullptr; e = e->getNextInStack())
    static_cast<SoLocalBBoxMatrixElement *>(e)->localMatrix.makeIdentity();
}

const SbMatrix &SoLocalBBoxMatrixElement::get(SoState *state) {
  static const SbMatrix identity = SbMatrix::identity();
  // Read without recording: caches never depend on the local matrix.
  const SoLocalBBoxMatrixElement *elt = static_cast<const SoLocalBBoxMatrixElement *>(
      state != nullptr ? state->getConstElement(classStackIndex) : nullptr);
  return elt != nullptr ? elt->localMatrix : identity;
}

SbBool SoLocalBBoxMatrixElement::matches(const SoElement *) const {
  SoDebugError::post("SoLocalBBoxMatrixElement::matches", "This method should never be called!");
  return FALSE;
}

SoElement *SoLocalBBoxMatrixElement::copyMatchInfo() const {
  SoDebugError::post("SoLocalBBoxMatrixElement::copyMatchInfo", "This method should never be called!");
  return nullptr;
}
