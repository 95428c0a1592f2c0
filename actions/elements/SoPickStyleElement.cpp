/*
 * Registers the element as a kind of SoLongElement and starts its inherited value at SHAPE.
 */
#include "SoPickStyleElement.h"

SO_ELEMENT_SOURCE(SoPickStyleElement);

void SoPickStyleElement::initClass() { SO_ELEMENT_INIT_CLASS(SoPickStyleElement, SoLongElement); }

SoPickStyleElement::SoPickStyleElement() {}

SoPickStyleElement::~SoPickStyleElement() {}

void SoPickStyleElement::init(SoState *) { data = getDefault(); }
