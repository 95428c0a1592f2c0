/*
 * Starts the draw style at FILLED in init; SoLongElement does the storing and reading.
 */
#include "SoDrawStyleElement.h"

SO_ELEMENT_SOURCE(SoDrawStyleElement);

void SoDrawStyleElement::initClass() { SO_ELEMENT_INIT_CLASS(SoDrawStyleElement, SoLongElement); }

SoDrawStyleElement::SoDrawStyleElement() {}

SoDrawStyleElement::~SoDrawStyleElement() {}

void SoDrawStyleElement::init(SoState *) { data = getDefault(); }
