/*
 * Registers the abstract base of the integer elements directly under SoElement.
 */
#include "SoLongElement.h"

SO_ELEMENT_SOURCE(SoLongElement);

void SoLongElement::initClass() { SO_ELEMENT_INIT_ABSTRACT_CLASS(SoLongElement, SoElement); }

SoLongElement::~SoLongElement() {}
