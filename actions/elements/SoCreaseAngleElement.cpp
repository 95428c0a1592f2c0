/*
 * Starts the crease angle at 0.5 radians in init; SoFloatElement does the storing and reading.
 */
#include "SoCreaseAngleElement.h"

SO_ELEMENT_SOURCE(SoCreaseAngleElement);

void SoCreaseAngleElement::initClass() { SO_ELEMENT_INIT_CLASS(SoCreaseAngleElement, SoFloatElement); }

SoCreaseAngleElement::SoCreaseAngleElement() {}

SoCreaseAngleElement::~SoCreaseAngleElement() {}

void SoCreaseAngleElement::init(SoState *) { data = getDefault(); }
