/*
 * Reads and writes a colour as three floats in a row, and turns hue, saturation and value into a
 * colour before storing it.
 */
#include "SoSFColor.h"

SO_SFIELD_SOURCE(SoSFColor, SbColor, const SbColor &)

void SoSFColor::setHSVValue(float h, float s, float v) {
  SbColor c(value);
  c.setHSVValue(h, s, v);
  setValue(c);
}

SbBool SoSFColor::readValueOf(SoInput *in, SbColor &v) { return in->read(&v[0], 3); }

void SoSFColor::writeValueOf(SoOutput *out, const SbColor &v) {
  const SbBool text = !out->isBinary();
  for (int i = 0; i < 3; i++) {
    // Binary numbers follow each other with no separator.
    if (i > 0 && text) out->write(' ');
    out->write(v[i]);
  }
}

SbBool SoSFColor::readValue(SoInput *in) { return readValueOf(in, value); }

void SoSFColor::writeValue(SoOutput *out) const { writeValueOf(out, value); }
