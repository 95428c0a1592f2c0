/*
 * Registers a concrete float element and starts the bottom of its stack at 10.0.
 */
#include "SoFontSizeElement.h"

SO_ELEMENT_SOURCE(SoFontSizeElement);

void SoFontSizeElement::initClass() { SO_ELEMENT_INIT_CLASS(SoFontSizeElement, SoFloatElement); }

SoFontSizeElement::SoFontSizeElement() {}

SoFontSizeElement::~SoFontSizeElement() {}

void SoFontSizeElement::init(SoState *) { data = getDefault(); }
