/*
 * Holds a list of 2D vectors, with text handled by SoSFVec2f and binary data moved as one float
 * array.
 */
#include "SoMFVec2f.h"

#include <climits>

#include "SoSFVec2f.h"

SO_MFIELD_SOURCE_MALLOC(SoMFVec2f, SbVec2f, const SbVec2f &)

void SoMFVec2f::setValues(int start, int count, const float xyz[][2]) {
  evaluate();
  if (start + count > num) makeRoom(start + count);
  // Still too short after makeRoom means the growth failed; nothing is stored and no change is
  // signalled.
  if (start + count > num) return;  // no memory
  for (int i = 0; i < count; i++) values[start + i].setValue(xyz[i]);
  valueChanged(TRUE);
}

SbBool SoMFVec2f::read1Value(SoInput *in, int index) { return SoSFVec2f::readValueOf(in, values[index]); }

void SoMFVec2f::write1Value(SoOutput *out, int index) const { SoSFVec2f::writeValueOf(out, values[index]); }

// The binary methods cast the vector array to float and rely on this layout.
static_assert(sizeof(SbVec2f) == 2 * sizeof(float), "SbVec2f must be 2 packed floats");

SbBool SoMFVec2f::readBinaryValues(SoInput *in, int count) {
  if (count <= 0) return TRUE;
  // The caller must have sized the array already; the second test keeps count * 2 within an int.
  if (count > num || count > INT_MAX / 2) return FALSE;
  return in->readBinaryArray(reinterpret_cast<float *>(values), count * 2);
}

void SoMFVec2f::writeBinaryValues(SoOutput *out) const {
  if (num > 0 && num <= INT_MAX / 2) out->writeBinaryArray(reinterpret_cast<const float *>(values), num * 2);
}
