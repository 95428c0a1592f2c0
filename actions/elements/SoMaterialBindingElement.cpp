/*
 * Registers the element as a kind of SoLongElement and starts its inherited value at the class
 * default.
 */
#include "SoMaterialBindingElement.h"

SO_ELEMENT_SOURCE(SoMaterialBindingElement);

void SoMaterialBindingElement::initClass() { SO_ELEMENT_INIT_CLASS(SoMaterialBindingElement, SoLongElement); }

SoMaterialBindingElement::SoMaterialBindingElement() {}

SoMaterialBindingElement::~SoMaterialBindingElement() {}

void SoMaterialBindingElement::init(SoState *) { data = getDefault(); }
