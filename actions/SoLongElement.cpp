/*
 * Implements a state element whose content is one integer. The static set and get find the
 * instance for a stack index, push carries the value into a new instance, and matches and
 * copyMatchInfo compare and save it.
 */
#include "SoLongElement.h"

SoType SoLongElement::classTypeId;

void SoLongElement::initClass() {
  classTypeId = SoType::createType(SoElement::getClassTypeId(), "SoLongElement", nullptr,
                                   static_cast<short>(createUniqueId()));
}

void SoLongElement::set(int stackIndex, SoState *state, long value) {
  SoLongElement *elt = static_cast<SoLongElement *>(getElement(state, stackIndex));
  // Goes through the virtual setElt, so a subclass can act on the new value.
  if (elt != nullptr) elt->setElt(value);
}

long SoLongElement::get(int stackIndex, SoState *state) {
  const SoLongElement *elt = static_cast<const SoLongElement *>(getConstElement(state, stackIndex));
  return elt != nullptr ? elt->data : 0;
}

void SoLongElement::init(SoState *) { data = 0; }

// Inherits the value from the instance below, so a push alone does not change what get returns.
void SoLongElement::push(SoState *) {
  data = static_cast<const SoLongElement *>(getNextInStack())->data;
}

SbBool SoLongElement::matches(const SoElement *elt) const {
  return data == static_cast<const SoLongElement *>(elt)->data;
}

SoElement *SoLongElement::copyMatchInfo() const {
  SoLongElement *result = static_cast<SoLongElement *>(getTypeId().createInstance());
  result->data = data;
  return result;
}

void SoLongElement::print(FILE *fp) const {
  SoElement::print(fp);
  fprintf(fp, "\tValue = %ld\n", data);
}
