#include "SoSFName.h"

#include "SoInput.h"
#include "SoOutput.h"

SoType SoSFName::classTypeId;

void SoSFName::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFName", createInstance);
}

void *SoSFName::createInstance() { return new SoSFName; }

SoSFName::SoSFName() {}

SoSFName::~SoSFName() { detachForwardConnections(); }

void SoSFName::setValue(const SbName &newValue) {
  value = newValue;
  valueChanged(TRUE);
}

SbBool SoSFName::isSame(const SoField &f) const {
  return f.getTypeId() == getTypeId() && *this == static_cast<const SoSFName &>(f);
}

const SoField &SoSFName::operator=(const SoField &f) {
  *this = static_cast<const SoSFName &>(f);
  return *this;
}

SbBool SoSFName::readValue(SoInput *in) {
  SbName n;
  if (!in->read(n, FALSE)) return FALSE;
  value = n;
  return TRUE;
}

void SoSFName::writeValue(SoOutput *out) const { out->write(value); }
