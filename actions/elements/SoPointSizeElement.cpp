/*
 * Registers the element as a kind of SoFloatElement and starts its inherited value at 0.
 */
#include "SoPointSizeElement.h"

SO_ELEMENT_SOURCE(SoPointSizeElement);

void SoPointSizeElement::initClass() { SO_ELEMENT_INIT_CLASS(SoPointSizeElement, SoFloatElement); }

SoPointSizeElement::SoPointSizeElement() {}

SoPointSizeElement::~SoPointSizeElement() {}

void SoPointSizeElement::init(SoState *) { data = getDefault(); }
