#include "SoSFTrigger.h"

SoType SoSFTrigger::classTypeId;

void SoSFTrigger::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFTrigger", createInstance);
}

void *SoSFTrigger::createInstance() { return new SoSFTrigger; }

SoSFTrigger::SoSFTrigger() {}

SoSFTrigger::~SoSFTrigger() { detachForwardConnections(); }

void SoSFTrigger::touch() {
  if (isNotifyEnabled()) startNotify();
}

SbBool SoSFTrigger::isSame(const SoField &f) const { return f.getTypeId() == getTypeId(); }

const SoField &SoSFTrigger::operator=(const SoField &) {
  touch();
  return *this;
}

SbBool SoSFTrigger::readValue(SoInput *) { return TRUE; }

void SoSFTrigger::writeValue(SoOutput *) const {}

void SoSFTrigger::noteConnectionMade() {}
