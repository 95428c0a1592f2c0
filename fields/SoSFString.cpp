#include "SoSFString.h"

SO_SFIELD_SOURCE(SoSFString, SbString, const SbString &)

SbBool SoSFString::readValue(SoInput *in) { return in->read(value); }

void SoSFString::writeValue(SoOutput *out) const { out->write(value); }
