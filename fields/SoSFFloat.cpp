/*
 * Passes one float straight to and from the stream, returning the stream's read result.
 */
#include "SoSFFloat.h"

SO_SFIELD_SOURCE(SoSFFloat, float, float)

SbBool SoSFFloat::readValue(SoInput *in) { return in->read(value); }

void SoSFFloat::writeValue(SoOutput *out) const { out->write(value); }
