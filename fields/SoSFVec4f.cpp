/*
 * Reads and writes a 4D vector as four numbers, separated by blanks in text only.
 */
#include "SoSFVec4f.h"

SO_SFIELD_SOURCE(SoSFVec4f, SbVec4f, const SbVec4f &)

SbBool SoSFVec4f::readValueOf(SoInput *in, SbVec4f &v) {
  return in->read(v[0]) && in->read(v[1]) && in->read(v[2]) && in->read(v[3]);
}

void SoSFVec4f::writeValueOf(SoOutput *out, const SbVec4f &v) {
  const SbBool text = !out->isBinary();
  for (int i = 0; i < 4; i++) {
    if (i > 0 && text) out->write(' ');
    out->write(v[i]);
  }
}

// Reads into value itself rather than through setValue, so this step sends no notification.
SbBool SoSFVec4f::readValue(SoInput *in) { return readValueOf(in, value); }

void SoSFVec4f::writeValue(SoOutput *out) const { writeValueOf(out, value); }
