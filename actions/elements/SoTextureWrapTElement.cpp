/*
 * Registers the wrap mode element for t, separate from s, and starts it at its default.
 */
#include "SoTextureWrapTElement.h"

SO_ELEMENT_SOURCE(SoTextureWrapTElement);

void SoTextureWrapTElement::initClass() { SO_ELEMENT_INIT_CLASS(SoTextureWrapTElement, SoLongElement); }

SoTextureWrapTElement::SoTextureWrapTElement() {}

SoTextureWrapTElement::~SoTextureWrapTElement() {}

void SoTextureWrapTElement::init(SoState *) { data = getDefault(); }
