/*
 * Reads and writes an unsigned 16-bit integer directly through value, without a conversion
 * between.
 */
#include "SoSFUShort.h"

SO_SFIELD_SOURCE(SoSFUShort, unsigned short, unsigned short)

SbBool SoSFUShort::readValue(SoInput *in) { return in->read(value); }

void SoSFUShort::writeValue(SoOutput *out) const { out->write(value); }
