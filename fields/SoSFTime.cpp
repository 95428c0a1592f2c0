#include "SoSFTime.h"

#include "SoInput.h"
#include "SoOutput.h"

SoType SoSFTime::classTypeId;

void SoSFTime::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFTime", createInstance);
}

void *SoSFTime::createInstance() { return new SoSFTime; }

SoSFTime::SoSFTime() {}

SoSFTime::~SoSFTime() { detachForwardConnections(); }

void SoSFTime::setValue(const SbTime &newValue) {
  value = newValue;
  valueChanged(TRUE);
}

SbBool SoSFTime::isSame(const SoField &f) const {
  return f.getTypeId() == getTypeId() && *this == static_cast<const SoSFTime &>(f);
}

const SoField &SoSFTime::operator=(const SoField &f) {
  *this = static_cast<const SoSFTime &>(f);
  return *this;
}

SbBool SoSFTime::readValue(SoInput *in) {
  double seconds;
  if (!in->read(seconds)) return FALSE;
  setValue(SbTime(seconds));
  return TRUE;
}

void SoSFTime::writeValue(SoOutput *out) const { out->write(value.getValue()); }
