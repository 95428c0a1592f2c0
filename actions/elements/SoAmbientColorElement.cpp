/*
 * Registers the ambient colour element and gives the list base class the address of a static dark
 * grey as default, which stays valid for every instance.
 */
#include "SoAmbientColorElement.h"

SO_ELEMENT_SOURCE(SoAmbientColorElement);

void SoAmbientColorElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoAmbientColorElement, SoReplacedElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

const SbColor &SoAmbientColorElement::getDefault() {
  static const SbColor color(0.2f, 0.2f, 0.2f);
  return color;
}

SoAmbientColorElement::SoAmbientColorElement() : SoReplacedListElement<SbColor>(&getDefault()) {}

SoAmbientColorElement::~SoAmbientColorElement() {}
