/*
 * Keeps a font name on the state's stack and lets caches compare and copy it.
 */
#include "SoFontNameElement.h"

SO_ELEMENT_SOURCE(SoFontNameElement);

void SoFontNameElement::initClass() { SO_ELEMENT_INIT_CLASS(SoFontNameElement, SoReplacedElement); }

SoFontNameElement::SoFontNameElement() { value = getDefault(); }

SoFontNameElement::~SoFontNameElement() {}

void SoFontNameElement::init(SoState *state) {
  SoReplacedElement::init(state);
  value = getDefault();
}

const SbName &SoFontNameElement::get(SoState *state) {
  // Static because getDefault returns by value and get hands out a reference.
  static const SbName fallback = getDefault();
  return getValueAt(classStackIndex, state, fallback);
}

SbBool SoFontNameElement::matches(const SoElement *elt) const {
  // The cast is unchecked, so elt must be of this class.
  return value == static_cast<const SoFontNameElement *>(elt)->value;
}

SoElement *SoFontNameElement::copyMatchInfo() const {
  SoFontNameElement *result = static_cast<SoFontNameElement *>(getTypeId().createInstance());
  if (result != nullptr) result->value = value;
  return result;
}
