#include "SoSFVec4f.h"

#include "SoInput.h"
#include "SoOutput.h"

SoType SoSFVec4f::classTypeId;

void SoSFVec4f::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFVec4f", createInstance);
}

void *SoSFVec4f::createInstance() { return new SoSFVec4f; }

SoSFVec4f::SoSFVec4f() {}

SoSFVec4f::~SoSFVec4f() { detachForwardConnections(); }

void SoSFVec4f::setValue(const SbVec4f &newValue) {
  value = newValue;
  valueChanged(TRUE);
}

SbBool SoSFVec4f::isSame(const SoField &f) const {
  return f.getTypeId() == getTypeId() && *this == static_cast<const SoSFVec4f &>(f);
}

const SoField &SoSFVec4f::operator=(const SoField &f) {
  *this = static_cast<const SoSFVec4f &>(f);
  return *this;
}

SbBool SoSFVec4f::readValueOf(SoInput *in, SbVec4f &v) {
  return in->read(v[0]) &&
         in->read(v[1]) &&
         in->read(v[2]) &&
         in->read(v[3]);
}

void SoSFVec4f::writeValueOf(SoOutput *out, const SbVec4f &v) {
  const SbBool text = !out->isBinary();
  for (int i = 0; i < 4; i++) {
    if (i > 0 && text) out->write(' ');
    out->write(v[i]);
  }
}

SbBool SoSFVec4f::readValue(SoInput *in) { return readValueOf(in, value); }

void SoSFVec4f::writeValue(SoOutput *out) const { writeValueOf(out, value); }
