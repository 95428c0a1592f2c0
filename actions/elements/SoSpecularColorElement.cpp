/*
 * Registers the specular colour element, with black as its default.
 */
#include "SoSpecularColorElement.h"

SO_ELEMENT_SOURCE(SoSpecularColorElement);

void SoSpecularColorElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoSpecularColorElement, SoReplacedElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

const SbColor &SoSpecularColorElement::getDefault() {
  // Static, so the returned reference and the address the constructor passes on outlive the call.
  static const SbColor color(0.0f, 0.0f, 0.0f);
  return color;
}

SoSpecularColorElement::SoSpecularColorElement() : SoReplacedListElement<SbColor>(&getDefault()) {}

SoSpecularColorElement::~SoSpecularColorElement() {}
