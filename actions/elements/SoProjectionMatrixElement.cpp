/*
 * Registers the projection matrix element and starts it at the identity.
 */
#include "SoProjectionMatrixElement.h"

SO_ELEMENT_SOURCE(SoProjectionMatrixElement);

void SoProjectionMatrixElement::initClass() { SO_ELEMENT_INIT_CLASS(SoProjectionMatrixElement, SoReplacedElement); }

SoProjectionMatrixElement::SoProjectionMatrixElement() { value.makeIdentity(); }

SoProjectionMatrixElement::~SoProjectionMatrixElement() {}

void SoProjectionMatrixElement::init(SoState *state) {
  // The base resets the node id; the matrix needs its own reset, as the value template defines no
  // init.
  SoReplacedElement::init(state);
  value.makeIdentity();
}

const SbMatrix &SoProjectionMatrixElement::get(SoState *state) {
  static const SbMatrix identity = SbMatrix::identity();
  return getValueAt(classStackIndex, state, identity);
}
