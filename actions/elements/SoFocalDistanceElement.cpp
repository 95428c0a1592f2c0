/*
 * Registers a concrete float element and starts the bottom of its stack at the 5.0 default.
 */
#include "SoFocalDistanceElement.h"

SO_ELEMENT_SOURCE(SoFocalDistanceElement);

void SoFocalDistanceElement::initClass() { SO_ELEMENT_INIT_CLASS(SoFocalDistanceElement, SoFloatElement); }

SoFocalDistanceElement::SoFocalDistanceElement() {}

SoFocalDistanceElement::~SoFocalDistanceElement() {}

void SoFocalDistanceElement::init(SoState *) { data = getDefault(); }
