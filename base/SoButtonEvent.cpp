/*
 * Enters the button event type in the type system below SoEvent.
 */
#include "SoButtonEvent.h"

SoType SoButtonEvent::classTypeId;

void SoButtonEvent::initClass() { classTypeId = SoType::createType(SoEvent::getClassTypeId(), "ButtonEvent"); }
