/*
 * Registers the units element and starts it at 0, which stands for metres.
 */
#include "SoUnitsElement.h"

SO_ELEMENT_SOURCE(SoUnitsElement);

void SoUnitsElement::initClass() { SO_ELEMENT_INIT_CLASS(SoUnitsElement, SoLongElement); }

SoUnitsElement::SoUnitsElement() {}

SoUnitsElement::~SoUnitsElement() {}

void SoUnitsElement::init(SoState *) { data = getDefault(); }
