#include "SoSFString.h"

#include "SoInput.h"
#include "SoOutput.h"

SoType SoSFString::classTypeId;

void SoSFString::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFString", createInstance);
}

void *SoSFString::createInstance() { return new SoSFString; }

SoSFString::SoSFString() {}

SoSFString::~SoSFString() { detachForwardConnections(); }

void SoSFString::setValue(const SbString &newValue) {
  value = newValue;
  valueChanged(TRUE);
}

SbBool SoSFString::isSame(const SoField &f) const {
  return f.getTypeId() == getTypeId() && *this == static_cast<const SoSFString &>(f);
}

const SoField &SoSFString::operator=(const SoField &f) {
  *this = static_cast<const SoSFString &>(f);
  return *this;
}

SbBool SoSFString::readValue(SoInput *in) { return in->read(value); }

void SoSFString::writeValue(SoOutput *out) const { out->write(value); }
