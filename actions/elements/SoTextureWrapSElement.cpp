/*
 * Registers the wrap mode element for s as a kind of SoLongElement, starting at REPEAT.
 */
#include "SoTextureWrapSElement.h"

SO_ELEMENT_SOURCE(SoTextureWrapSElement);

void SoTextureWrapSElement::initClass() { SO_ELEMENT_INIT_CLASS(SoTextureWrapSElement, SoLongElement); }

SoTextureWrapSElement::SoTextureWrapSElement() {}

SoTextureWrapSElement::~SoTextureWrapSElement() {}

void SoTextureWrapSElement::init(SoState *) { data = getDefault(); }
