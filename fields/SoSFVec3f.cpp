#include "SoSFVec3f.h"

#include "SoInput.h"
#include "SoOutput.h"

SoType SoSFVec3f::classTypeId;

void SoSFVec3f::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFVec3f", createInstance);
}

void *SoSFVec3f::createInstance() { return new SoSFVec3f; }

SoSFVec3f::SoSFVec3f() {}

SoSFVec3f::~SoSFVec3f() { detachForwardConnections(); }

void SoSFVec3f::setValue(const SbVec3f &newValue) {
  value = newValue;
  valueChanged(TRUE);
}

SbBool SoSFVec3f::isSame(const SoField &f) const {
  return f.getTypeId() == getTypeId() && *this == static_cast<const SoSFVec3f &>(f);
}

const SoField &SoSFVec3f::operator=(const SoField &f) {
  *this = static_cast<const SoSFVec3f &>(f);
  return *this;
}

SbBool SoSFVec3f::readValueOf(SoInput *in, SbVec3f &v) {
  return in->read(v[0]) &&
         in->read(v[1]) &&
         in->read(v[2]);
}

void SoSFVec3f::writeValueOf(SoOutput *out, const SbVec3f &v) {
  const SbBool text = !out->isBinary();
  for (int i = 0; i < 3; i++) {
    if (i > 0 && text) out->write(' ');
    out->write(v[i]);
  }
}

SbBool SoSFVec3f::readValue(SoInput *in) { return readValueOf(in, value); }

void SoSFVec3f::writeValue(SoOutput *out) const { writeValueOf(out, value); }
