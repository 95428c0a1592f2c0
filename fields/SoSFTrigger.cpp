/*
 * Implements a field that carries only notifications: assignment ignores its source and fires,
 * reading consumes nothing and succeeds, and writing puts out nothing.
 */
#include "SoSFTrigger.h"

SO_FIELD_TYPE_SOURCE(SoSFTrigger, SoSField)

SoSFTrigger::SoSFTrigger() {}

SoSFTrigger::~SoSFTrigger() { detachForwardConnections(); }

void SoSFTrigger::touch() {
  if (isNotifyEnabled()) startNotify();
}

// With no value to compare, two triggers are the same as soon as their types match.
SbBool SoSFTrigger::isSame(const SoField &f) const { return f.getTypeId() == getTypeId(); }

const SoField &SoSFTrigger::operator=(const SoField &) {
  touch();
  return *this;
}

SbBool SoSFTrigger::readValue(SoInput *) { return TRUE; }

void SoSFTrigger::writeValue(SoOutput *) const {}

// Deliberately empty, so that making a connection does not fire the trigger.
void SoSFTrigger::noteConnectionMade() {}
