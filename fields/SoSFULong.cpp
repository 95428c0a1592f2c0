/*
 * Reads and writes an unsigned 32-bit integer by way of unsigned long, leaving value unchanged
 * when the read fails.
 */
#include "SoSFULong.h"

SO_SFIELD_SOURCE(SoSFULong, uint32_t, uint32_t)

SbBool SoSFULong::readValue(SoInput *in) {
  unsigned long l;
  if (!in->read(l)) return FALSE;
  value = static_cast<uint32_t>(l);
  return TRUE;
}

void SoSFULong::writeValue(SoOutput *out) const { out->write(static_cast<unsigned long>(value)); }
