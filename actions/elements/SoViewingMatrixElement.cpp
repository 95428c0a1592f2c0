/*
 * Keeps the current viewing matrix in the traversal state. It is the identity until a camera sets
 * another.
 */
#include "SoViewingMatrixElement.h"

SO_ELEMENT_SOURCE(SoViewingMatrixElement);

void SoViewingMatrixElement::initClass() { SO_ELEMENT_INIT_CLASS(SoViewingMatrixElement, SoReplacedElement); }

SoViewingMatrixElement::SoViewingMatrixElement() { value.makeIdentity(); }

SoViewingMatrixElement::~SoViewingMatrixElement() {}

void SoViewingMatrixElement::init(SoState *state) {
  SoReplacedElement::init(state);
  value.makeIdentity();
}

const SbMatrix &SoViewingMatrixElement::get(SoState *state) {
  // Static, so the reference get returns stays valid after the call.
  static const SbMatrix identity = SbMatrix::identity();
  return getValueAt(classStackIndex, state, identity);
}
