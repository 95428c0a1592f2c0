/*
 * Supplies a colour list element whose starting value is one shared black colour. The constructor
 * passes the default's address, so getDefault must return a long-lived object, not a temporary.
 */
#include "SoEmissiveColorElement.h"

SO_ELEMENT_SOURCE(SoEmissiveColorElement);

void SoEmissiveColorElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoEmissiveColorElement, SoReplacedElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

const SbColor &SoEmissiveColorElement::getDefault() {
  static const SbColor color(0.0f, 0.0f, 0.0f);
  return color;
}

SoEmissiveColorElement::SoEmissiveColorElement() : SoReplacedListElement<SbColor>(&getDefault()) {}

SoEmissiveColorElement::~SoEmissiveColorElement() {}
