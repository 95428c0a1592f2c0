/*
 * Reads and writes a 16-bit integer directly through value, without a conversion between.
 */
#include "SoSFShort.h"

SO_SFIELD_SOURCE(SoSFShort, short, short)

SbBool SoSFShort::readValue(SoInput *in) { return in->read(value); }

void SoSFShort::writeValue(SoOutput *out) const { out->write(value); }
