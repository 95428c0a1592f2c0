/*
 * Keeps three attenuation factors as one replaceable value, starting at (0, 0, 1), and lets caches
 * compare and copy it.
 */
#include "SoLightAttenuationElement.h"

SO_ELEMENT_SOURCE(SoLightAttenuationElement);

void SoLightAttenuationElement::initClass() { SO_ELEMENT_INIT_CLASS(SoLightAttenuationElement, SoReplacedElement); }

SoLightAttenuationElement::SoLightAttenuationElement() { value = getDefault(); }

SoLightAttenuationElement::~SoLightAttenuationElement() {}

void SoLightAttenuationElement::init(SoState *state) {
  SoReplacedElement::init(state);
  value = getDefault();
}

const SbVec3f &SoLightAttenuationElement::get(SoState *state) {
  // Static so that the returned reference outlives the call.
  static const SbVec3f fallback = getDefault();
  return getValueAt(classStackIndex, state, fallback);
}

SbBool SoLightAttenuationElement::matches(const SoElement *elt) const {
  // The cast is unchecked, so elt must be of this class.
  return value == static_cast<const SoLightAttenuationElement *>(elt)->value;
}

SoElement *SoLightAttenuationElement::copyMatchInfo() const {
  SoLightAttenuationElement *result = static_cast<SoLightAttenuationElement *>(getTypeId().createInstance());
  // Only the value is copied, as matches compares nothing else.
  if (result != nullptr) result->value = value;
  return result;
}
