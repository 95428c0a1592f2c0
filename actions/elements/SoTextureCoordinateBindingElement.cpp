/*
 * Registers the texture coordinate binding element as a kind of SoLongElement and puts its value
 * to DEFAULT on init.
 */
#include "SoTextureCoordinateBindingElement.h"

SO_ELEMENT_SOURCE(SoTextureCoordinateBindingElement);

void SoTextureCoordinateBindingElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoTextureCoordinateBindingElement, SoLongElement);
}

SoTextureCoordinateBindingElement::SoTextureCoordinateBindingElement() {}

SoTextureCoordinateBindingElement::~SoTextureCoordinateBindingElement() {}

void SoTextureCoordinateBindingElement::init(SoState *) { data = getDefault(); }
