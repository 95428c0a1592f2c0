/*
 * Registers the shininess element for the traversal state and supplies 0.2 as its default, handed
 * to the list base class by address.
 */
#include "SoShininessElement.h"

SO_ELEMENT_SOURCE(SoShininessElement);
const float SoShininessElement::defaultValue_ = 0.2f;

void SoShininessElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoShininessElement, SoReplacedElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoShininessElement::SoShininessElement() : SoReplacedListElement<float>(&defaultValue_) {}

SoShininessElement::~SoShininessElement() {}
