/*
 * Registers the transparency element and supplies 0, fully opaque, as its default, handed to the
 * list base class by address.
 */
#include "SoTransparencyElement.h"

SO_ELEMENT_SOURCE(SoTransparencyElement);
const float SoTransparencyElement::defaultValue_ = 0.0f;

void SoTransparencyElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoTransparencyElement, SoReplacedElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoTransparencyElement::SoTransparencyElement() : SoReplacedListElement<float>(&defaultValue_) {}

SoTransparencyElement::~SoTransparencyElement() {}
