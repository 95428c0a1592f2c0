#include "SoSFRotation.h"

SO_SFIELD_SOURCE(SoSFRotation, SbRotation, const SbRotation &)

SbBool SoSFRotation::readValueOf(SoInput *in, SbVec3f &axis, float &angle) {
  return in->read(axis[0]) && in->read(axis[1]) && in->read(axis[2]) && in->read(angle);
}

void SoSFRotation::writeValueOf(SoOutput *out, const SbRotation &r) {
  SbVec3f axis;
  float angle;
  r.getValue(axis, angle);
  // No "-0" in files: the axis of a negative angle is flipped, and its
  // zero components come out negative.
  for (int i = 0; i < 3; i++) axis[i] += 0.0f;
  const SbBool text = !out->isBinary();
  for (int i = 0; i < 3; i++) {
    if (i > 0 && text) out->write(' ');
    out->write(axis[i]);
  }
  if (text) out->write("  ");
  out->write(angle);
}

SbBool SoSFRotation::readValue(SoInput *in) {
  SbVec3f axis;
  float angle;
  if (!readValueOf(in, axis, angle)) return FALSE;
  setValue(axis, angle);
  return TRUE;
}

void SoSFRotation::writeValue(SoOutput *out) const { writeValueOf(out, value); }
