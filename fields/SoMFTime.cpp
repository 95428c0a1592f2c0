/*
 * Holds a list of times, each read and written as a number of seconds.
 */
#include "SoMFTime.h"

SO_MFIELD_SOURCE(SoMFTime, SbTime, const SbTime &)

SbBool SoMFTime::read1Value(SoInput *in, int index) {
  double seconds;
  if (!in->read(seconds)) return FALSE;
  values[index] = SbTime(seconds);
  return TRUE;
}

void SoMFTime::write1Value(SoOutput *out, int index) const { out->write(values[index].getValue()); }
