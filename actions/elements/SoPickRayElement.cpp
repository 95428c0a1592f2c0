/*
 * Carries the view volume of a ray pick on the state: set stores it in the current element, push
 * copies it from the element below, and get returns it by reference.
 */
#include "SoPickRayElement.h"

#include "SoDebugError.h"

SO_ELEMENT_SOURCE(SoPickRayElement);

void SoPickRayElement::initClass() { SO_ELEMENT_INIT_CLASS(SoPickRayElement, SoElement); }

SoPickRayElement::SoPickRayElement() {}

SoPickRayElement::~SoPickRayElement() {}

void SoPickRayElement::push(SoState *) { volume = static_cast<const SoPickRayElement *>(getNextInStack())->volume; }

void SoPickRayElement::set(SoState *state, const SbViewVolume &newVolume) {
  SoPickRayElement *elt = static_cast<SoPickRayElement *>(getElement(state, classStackIndex));
  if (elt != nullptr) elt->volume = newVolume;
}

const SbViewVolume &SoPickRayElement::get(SoState *state) {
  // Static so that the reference returned for a state without this element stays valid.
  static const SbViewVolume none;
  const SoPickRayElement *elt = static_cast<const SoPickRayElement *>(getConstElement(state, classStackIndex));
  return elt != nullptr ? elt->volume : none;
}

SbBool SoPickRayElement::matches(const SoElement *) const {
  // The element takes no part in cache comparison, so a call is reported and answered as no match.
  SoDebugError::post("SoPickRayElement::matches", "This method should never be called!");
  return FALSE;
}

SoElement *SoPickRayElement::copyMatchInfo() const {
  SoDebugError::post("SoPickRayElement::copyMatchInfo", "This method should never be called!");
  return nullptr;
}
