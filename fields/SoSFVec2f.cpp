#include "SoSFVec2f.h"

#include "SoInput.h"
#include "SoOutput.h"

SoType SoSFVec2f::classTypeId;

void SoSFVec2f::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFVec2f", createInstance);
}

void *SoSFVec2f::createInstance() { return new SoSFVec2f; }

SoSFVec2f::SoSFVec2f() {}

SoSFVec2f::~SoSFVec2f() { detachForwardConnections(); }

void SoSFVec2f::setValue(const SbVec2f &newValue) {
  value = newValue;
  valueChanged(TRUE);
}

SbBool SoSFVec2f::isSame(const SoField &f) const {
  return f.getTypeId() == getTypeId() && *this == static_cast<const SoSFVec2f &>(f);
}

const SoField &SoSFVec2f::operator=(const SoField &f) {
  *this = static_cast<const SoSFVec2f &>(f);
  return *this;
}

SbBool SoSFVec2f::readValueOf(SoInput *in, SbVec2f &v) {
  return in->read(v[0]) &&
         in->read(v[1]);
}

void SoSFVec2f::writeValueOf(SoOutput *out, const SbVec2f &v) {
  const SbBool text = !out->isBinary();
  for (int i = 0; i < 2; i++) {
    if (i > 0 && text) out->write(' ');
    out->write(v[i]);
  }
}

SbBool SoSFVec2f::readValue(SoInput *in) { return readValueOf(in, value); }

void SoSFVec2f::writeValue(SoOutput *out) const { writeValueOf(out, value); }
