/*
 * Holds a list of floats; text goes value by value, while binary data moves as one array straight
 * from or into the storage.
 */
#include "SoMFFloat.h"

SO_MFIELD_SOURCE_MALLOC(SoMFFloat, float, float)

SbBool SoMFFloat::read1Value(SoInput *in, int index) { return in->read(values[index]); }

void SoMFFloat::write1Value(SoOutput *out, int index) const { out->write(values[index]); }

SbBool SoMFFloat::readBinaryValues(SoInput *in, int count) { return in->readBinaryArray(values, count); }

void SoMFFloat::writeBinaryValues(SoOutput *out) const { out->writeBinaryArray(values, num); }
