/*
 * Registers the texture function element as a kind of SoLongElement and starts it at MODULATE.
 */
#include "SoTextureModelElement.h"

SO_ELEMENT_SOURCE(SoTextureModelElement);

void SoTextureModelElement::initClass() { SO_ELEMENT_INIT_CLASS(SoTextureModelElement, SoLongElement); }

SoTextureModelElement::SoTextureModelElement() {}

SoTextureModelElement::~SoTextureModelElement() {}

void SoTextureModelElement::init(SoState *) { data = getDefault(); }
