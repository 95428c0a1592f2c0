/*
 * Holds the type id of SoLocation2Event and registers it under SoEvent.
 */
#include "SoLocation2Event.h"

SoType SoLocation2Event::classTypeId;

void SoLocation2Event::initClass() { classTypeId = SoType::createType(SoEvent::getClassTypeId(), "Location2Event"); }
