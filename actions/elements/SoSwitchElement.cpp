/*
 * Registers the switch element and starts it at -1, so no child is chosen.
 */
#include "SoSwitchElement.h"

SO_ELEMENT_SOURCE(SoSwitchElement);

void SoSwitchElement::initClass() { SO_ELEMENT_INIT_CLASS(SoSwitchElement, SoLongElement); }

SoSwitchElement::SoSwitchElement() {}

SoSwitchElement::~SoSwitchElement() {}

void SoSwitchElement::init(SoState *) { data = getDefault(); }
