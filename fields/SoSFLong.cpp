/*
 * Reads and writes a 32-bit integer field by way of long, storing the number only after the read
 * succeeds.
 */
#include "SoSFLong.h"

SO_SFIELD_SOURCE(SoSFLong, int32_t, int32_t)

SbBool SoSFLong::readValue(SoInput *in) {
  long l;
  if (!in->read(l)) return FALSE;
  value = static_cast<int32_t>(l);
  return TRUE;
}

void SoSFLong::writeValue(SoOutput *out) const { out->write(static_cast<long>(value)); }
