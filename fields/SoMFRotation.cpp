/*
 * Holds a list of rotations, set in bulk from quaternions but read from text as an axis and an
 * angle.
 */
#include "SoMFRotation.h"

#include "SoSFRotation.h"

SO_MFIELD_SOURCE_MALLOC(SoMFRotation, SbRotation, const SbRotation &)

void SoMFRotation::setValues(int start, int count, const float q[][4]) {
  evaluate();
  if (start + count > num) makeRoom(start + count);
  if (start + count > num) return;  // no memory
  for (int i = 0; i < count; i++) values[start + i].setValue(q[i]);
  valueChanged(TRUE);
}

SbBool SoMFRotation::read1Value(SoInput *in, int index) {
  SbVec3f axis;
  float angle;
  if (!SoSFRotation::readValueOf(in, axis, angle)) return FALSE;
  // Converts the pair to an SbRotation; a failed read returns earlier and leaves the entry
  // unchanged.
  set1Value(index, axis, angle);
  return TRUE;
}

void SoMFRotation::write1Value(SoOutput *out, int index) const { SoSFRotation::writeValueOf(out, values[index]); }
