/*
 * Holds a list of planes, leaving the text form of each one to the SoSFPlane helpers.
 */
#include "SoMFPlane.h"

#include "SoSFPlane.h"

SO_MFIELD_SOURCE_MALLOC(SoMFPlane, SbPlane, const SbPlane &)

SbBool SoMFPlane::read1Value(SoInput *in, int index) { return SoSFPlane::readValueOf(in, values[index]); }

void SoMFPlane::write1Value(SoOutput *out, int index) const { SoSFPlane::writeValueOf(out, values[index]); }
