#include "SoSFColor.h"

#include "SoInput.h"
#include "SoOutput.h"

SoType SoSFColor::classTypeId;

void SoSFColor::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFColor", createInstance);
}

void *SoSFColor::createInstance() { return new SoSFColor; }

SoSFColor::SoSFColor() {}

SoSFColor::~SoSFColor() { detachForwardConnections(); }

void SoSFColor::setValue(const SbColor &newValue) {
  value = newValue;
  valueChanged(TRUE);
}

void SoSFColor::setHSVValue(float h, float s, float v) {
  SbColor c(value);
  c.setHSVValue(h, s, v);
  setValue(c);
}

SbBool SoSFColor::isSame(const SoField &f) const {
  return f.getTypeId() == getTypeId() && *this == static_cast<const SoSFColor &>(f);
}

const SoField &SoSFColor::operator=(const SoField &f) {
  *this = static_cast<const SoSFColor &>(f);
  return *this;
}

SbBool SoSFColor::readValueOf(SoInput *in, SbColor &v) {
  return in->read(v[0]) &&
         in->read(v[1]) &&
         in->read(v[2]);
}

void SoSFColor::writeValueOf(SoOutput *out, const SbColor &v) {
  const SbBool text = !out->isBinary();
  for (int i = 0; i < 3; i++) {
    if (i > 0 && text) out->write(' ');
    out->write(v[i]);
  }
}

SbBool SoSFColor::readValue(SoInput *in) { return readValueOf(in, value); }

void SoSFColor::writeValue(SoOutput *out) const { writeValueOf(out, value); }
