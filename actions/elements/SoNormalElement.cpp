/*
 * Registers the normal list element and supplies its default, a single (0, 0, 1) used when no
 * normals are set.
 */
#include "SoNormalElement.h"

SO_ELEMENT_SOURCE(SoNormalElement);

void SoNormalElement::initClass() { SO_ELEMENT_INIT_CLASS(SoNormalElement, SoReplacedElement); }

const SbVec3f &SoNormalElement::getDefault() {
  static const SbVec3f normal(0, 0, 1);
  return normal;
}

SoNormalElement::SoNormalElement() : SoReplacedListElement<SbVec3f>(&getDefault()) {}

SoNormalElement::~SoNormalElement() {}
