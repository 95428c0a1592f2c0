/*
 * Registers a concrete integer element and starts the bottom of its stack at a solid pattern.
 */
#include "SoLinePatternElement.h"

SO_ELEMENT_SOURCE(SoLinePatternElement);

void SoLinePatternElement::initClass() { SO_ELEMENT_INIT_CLASS(SoLinePatternElement, SoLongElement); }

SoLinePatternElement::SoLinePatternElement() {}

SoLinePatternElement::~SoLinePatternElement() {}

void SoLinePatternElement::init(SoState *) { data = getDefault(); }
