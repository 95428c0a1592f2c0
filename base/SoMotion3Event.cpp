/*
 * Starts a motion event as no motion and registers its type under SoEvent.
 */
#include "SoMotion3Event.h"

SoType SoMotion3Event::classTypeId;

// A zero angle gives the identity whatever the axis.
SoMotion3Event::SoMotion3Event() : translation(0.0f, 0.0f, 0.0f), rotation(SbVec3f(1.0f, 0.0f, 0.0f), 0.0f) {}

void SoMotion3Event::initClass() { classTypeId = SoType::createType(SoEvent::getClassTypeId(), "Motion3Event"); }
