/*
 * Holds a list of unsigned 16-bit integers, read and written one by one.
 */
#include "SoMFUShort.h"

SO_MFIELD_SOURCE_MALLOC(SoMFUShort, unsigned short, unsigned short)

SbBool SoMFUShort::read1Value(SoInput *in, int index) { return in->read(values[index]); }

void SoMFUShort::write1Value(SoOutput *out, int index) const { out->write(values[index]); }
