/*
 * Reads and writes a 2D vector as two numbers, separated by a blank in text only.
 */
#include "SoSFVec2f.h"

SO_SFIELD_SOURCE(SoSFVec2f, SbVec2f, const SbVec2f &)

SbBool SoSFVec2f::readValueOf(SoInput *in, SbVec2f &v) { return in->read(v[0]) && in->read(v[1]); }

void SoSFVec2f::writeValueOf(SoOutput *out, const SbVec2f &v) {
  const SbBool text = !out->isBinary();
  for (int i = 0; i < 2; i++) {
    if (i > 0 && text) out->write(' ');
    out->write(v[i]);
  }
}

// Reads into value itself rather than through setValue, so this step sends no notification.
SbBool SoSFVec2f::readValue(SoInput *in) { return readValueOf(in, value); }

void SoSFVec2f::writeValue(SoOutput *out) const { writeValueOf(out, value); }
