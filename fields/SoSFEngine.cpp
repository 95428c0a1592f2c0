#include "SoSFEngine.h"

#include "SoFieldObjects.h"
#include "SoEngine.h"

SoType SoSFEngine::classTypeId;

void SoSFEngine::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFEngine", createInstance, 0);
}

void *SoSFEngine::createInstance() { return new SoSFEngine; }

SoSFEngine::SoSFEngine() : value(nullptr) {}

SoSFEngine::~SoSFEngine() {
  detachForwardConnections();
  setVal(nullptr);
}

void SoSFEngine::setVal(SoEngine *newValue) { SoFieldObjects::hold(this, value, newValue); }

void SoSFEngine::setValue(SoEngine *newValue) {
  setVal(newValue);
  valueChanged(TRUE);
}

const SoSFEngine &SoSFEngine::operator=(const SoSFEngine &f) {
  setValue(f.getValue());
  return *this;
}

const SoField &SoSFEngine::operator=(const SoField &f) {
  return *this = static_cast<const SoSFEngine &>(f);
}

SbBool SoSFEngine::isSame(const SoField &f) const {
  return getTypeId() == f.getTypeId() && *this == static_cast<const SoSFEngine &>(f);
}

void SoSFEngine::countWriteRefs(SoOutput *out) const {
  SoField::countWriteRefs(out);
  SoFieldObjects::countRefs(out, value);
}

SbBool SoSFEngine::readValue(SoInput *in) {
  SoBase *base = nullptr;
  SbBool ok = SoFieldObjects::readObject(in, SoEngine::getClassTypeId(), base);
  setVal(static_cast<SoEngine *>(base));
  return ok;
}

void SoSFEngine::writeValue(SoOutput *out) const { SoFieldObjects::writeObject(out, value); }
