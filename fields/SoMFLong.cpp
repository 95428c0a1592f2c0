/*
 * Holds a list of 32-bit integers, with text read value by value and binary data moved as one
 * array.
 */
#include "SoMFLong.h"

SO_MFIELD_SOURCE_MALLOC(SoMFLong, int32_t, int32_t)

SbBool SoMFLong::read1Value(SoInput *in, int index) {
  // Goes through a long and is then narrowed to 32 bits.
  long l;
  if (!in->read(l)) return FALSE;
  values[index] = static_cast<int32_t>(l);
  return TRUE;
}

void SoMFLong::write1Value(SoOutput *out, int index) const { out->write(static_cast<long>(values[index])); }

SbBool SoMFLong::readBinaryValues(SoInput *in, int count) { return in->readBinaryArray(values, count); }

void SoMFLong::writeBinaryValues(SoOutput *out) const { out->writeBinaryArray(values, num); }
