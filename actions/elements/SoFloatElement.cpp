/*
 * Registers the abstract float base, which gets no stack itself.
 */
#include "SoFloatElement.h"

SO_ELEMENT_SOURCE(SoFloatElement);

void SoFloatElement::initClass() { SO_ELEMENT_INIT_ABSTRACT_CLASS(SoFloatElement, SoElement); }

SoFloatElement::~SoFloatElement() {}
