#include "SoSFPlane.h"

#include "SoInput.h"
#include "SoOutput.h"

SoType SoSFPlane::classTypeId;

void SoSFPlane::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoSField::getClassTypeId(), "SFPlane", createInstance);
}

void *SoSFPlane::createInstance() { return new SoSFPlane; }

SoSFPlane::SoSFPlane() {}

SoSFPlane::~SoSFPlane() { detachForwardConnections(); }

void SoSFPlane::setValue(const SbPlane &newValue) {
  value = newValue;
  valueChanged(TRUE);
}

SbBool SoSFPlane::isSame(const SoField &f) const {
  return f.getTypeId() == getTypeId() && *this == static_cast<const SoSFPlane &>(f);
}

const SoField &SoSFPlane::operator=(const SoField &f) {
  *this = static_cast<const SoSFPlane &>(f);
  return *this;
}

SbBool SoSFPlane::readValueOf(SoInput *in, SbPlane &p) {
  SbVec3f normal;
  float distance;
  if (!(in->read(normal[0]) && in->read(normal[1]) && in->read(normal[2]) && in->read(distance)))
    return FALSE;
  p = SbPlane(normal, distance);
  return TRUE;
}

void SoSFPlane::writeValueOf(SoOutput *out, const SbPlane &p) {
  const SbVec3f &normal = p.getNormal();
  const SbBool text = !out->isBinary();
  for (int i = 0; i < 3; i++) {
    if (i > 0 && text) out->write(' ');
    out->write(normal[i]);
  }
  if (text) out->write("  ");
  out->write(p.getDistanceFromOrigin());
}

SbBool SoSFPlane::readValue(SoInput *in) {
  SbPlane p;
  if (!readValueOf(in, p)) return FALSE;
  setValue(p);
  return TRUE;
}

void SoSFPlane::writeValue(SoOutput *out) const { writeValueOf(out, value); }
