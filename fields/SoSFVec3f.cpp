/*
 * Reads and writes a 3D vector; the three components are read with one array call but written one
 * by one.
 */
#include "SoSFVec3f.h"

SO_SFIELD_SOURCE(SoSFVec3f, SbVec3f, const SbVec3f &)

SbBool SoSFVec3f::readValueOf(SoInput *in, SbVec3f &v) { return in->read(&v[0], 3); }

void SoSFVec3f::writeValueOf(SoOutput *out, const SbVec3f &v) {
  const SbBool text = !out->isBinary();
  for (int i = 0; i < 3; i++) {
    if (i > 0 && text) out->write(' ');
    out->write(v[i]);
  }
}

// Reads into value itself rather than through setValue, so this step sends no notification.
SbBool SoSFVec3f::readValue(SoInput *in) { return readValueOf(in, value); }

void SoSFVec3f::writeValue(SoOutput *out) const { writeValueOf(out, value); }
