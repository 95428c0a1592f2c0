/*
 * Registers a concrete float element and starts the bottom of its stack at 0.0.
 */
#include "SoLineWidthElement.h"

SO_ELEMENT_SOURCE(SoLineWidthElement);

void SoLineWidthElement::initClass() { SO_ELEMENT_INIT_CLASS(SoLineWidthElement, SoFloatElement); }

SoLineWidthElement::SoLineWidthElement() {}

SoLineWidthElement::~SoLineWidthElement() {}

void SoLineWidthElement::init(SoState *) { data = getDefault(); }
