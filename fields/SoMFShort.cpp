/*
 * Holds a list of signed 16-bit integers, read and written one by one.
 */
#include "SoMFShort.h"

SO_MFIELD_SOURCE_MALLOC(SoMFShort, short, short)

SbBool SoMFShort::read1Value(SoInput *in, int index) { return in->read(values[index]); }

void SoMFShort::write1Value(SoOutput *out, int index) const { out->write(values[index]); }
