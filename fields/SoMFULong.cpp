/*
 * Holds a list of unsigned 32-bit integers, with binary data moved as one array.
 */
#include "SoMFULong.h"

SO_MFIELD_SOURCE_MALLOC(SoMFULong, uint32_t, uint32_t)

SbBool SoMFULong::read1Value(SoInput *in, int index) {
  unsigned long l;
  if (!in->read(l)) return FALSE;
  values[index] = static_cast<uint32_t>(l);
  return TRUE;
}

void SoMFULong::write1Value(SoOutput *out, int index) const { out->write(static_cast<unsigned long>(values[index])); }

SbBool SoMFULong::readBinaryValues(SoInput *in, int count) {
  // The cast keeps the bits: 4294967295 travels as the same word as -1, and writing mirrors this.
  return in->readBinaryArray(reinterpret_cast<int32_t *>(values), count);
}

void SoMFULong::writeBinaryValues(SoOutput *out) const {
  out->writeBinaryArray(reinterpret_cast<const int32_t *>(values), num);
}
