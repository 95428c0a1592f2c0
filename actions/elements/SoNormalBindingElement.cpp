/*
 * Registers the element as a kind of SoLongElement and starts its inherited value at DEFAULT
 * through getDefault().
 */
#include "SoNormalBindingElement.h"

SO_ELEMENT_SOURCE(SoNormalBindingElement);

void SoNormalBindingElement::initClass() { SO_ELEMENT_INIT_CLASS(SoNormalBindingElement, SoLongElement); }

SoNormalBindingElement::SoNormalBindingElement() {}

SoNormalBindingElement::~SoNormalBindingElement() {}

void SoNormalBindingElement::init(SoState *) { data = getDefault(); }
