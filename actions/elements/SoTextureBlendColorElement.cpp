/*
 * Keeps one blend colour in the traversal state, black until a node sets it, and lets caches
 * compare and copy that colour.
 */
#include "SoTextureBlendColorElement.h"

SO_ELEMENT_SOURCE(SoTextureBlendColorElement);

void SoTextureBlendColorElement::initClass() { SO_ELEMENT_INIT_CLASS(SoTextureBlendColorElement, SoReplacedElement); }

SoTextureBlendColorElement::SoTextureBlendColorElement() { value = getDefault(); }

SoTextureBlendColorElement::~SoTextureBlendColorElement() {}

void SoTextureBlendColorElement::init(SoState *state) {
  SoReplacedElement::init(state);
  value = getDefault();
}

const SbColor &SoTextureBlendColorElement::get(SoState *state) {
  // Static because get returns a reference, while getDefault returns a temporary by value.
  static const SbColor fallback = getDefault();
  return getValueAt(classStackIndex, state, fallback);
}

SbBool SoTextureBlendColorElement::matches(const SoElement *elt) const {
  return value == static_cast<const SoTextureBlendColorElement *>(elt)->value;
}

SoElement *SoTextureBlendColorElement::copyMatchInfo() const {
  SoTextureBlendColorElement *result = static_cast<SoTextureBlendColorElement *>(getTypeId().createInstance());
  // The colour is all that matches compares, so nothing else is copied here.
  if (result != nullptr) result->value = value;
  return result;
}
