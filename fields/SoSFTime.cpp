/*
 * Converts between a time and its number of seconds in files; reading stores through setValue and
 * therefore notifies.
 */
#include "SoSFTime.h"

SO_SFIELD_SOURCE(SoSFTime, SbTime, const SbTime &)

SbBool SoSFTime::readValue(SoInput *in) {
  double seconds;
  if (!in->read(seconds)) return FALSE;
  setValue(SbTime(seconds));
  return TRUE;
}

void SoSFTime::writeValue(SoOutput *out) const { out->write(value.getValue()); }
