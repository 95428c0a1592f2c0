/*
 * Copies runs of float quadruples into the field, growing it when they reach past its end, and
 * exchanges its values with files, singly in text and as one float array in binary.
 */
#include "SoMFVec4f.h"

#include <climits>

#include "SoSFVec4f.h"

SO_MFIELD_SOURCE_MALLOC(SoMFVec4f, SbVec4f, const SbVec4f &)

void SoMFVec4f::setValues(int start, int count, const float xyz[][4]) {
  evaluate();
  if (start + count > num) makeRoom(start + count);
  if (start + count > num) return;  // no memory
  for (int i = 0; i < count; i++) values[start + i].setValue(xyz[i]);
  valueChanged(TRUE);
}

SbBool SoMFVec4f::read1Value(SoInput *in, int index) { return SoSFVec4f::readValueOf(in, values[index]); }

void SoMFVec4f::write1Value(SoOutput *out, int index) const { SoSFVec4f::writeValueOf(out, values[index]); }

// The casts below treat the vectors as a bare float array, so 2 vectors must be exactly 8 floats
// with no padding.
static_assert(sizeof(SbVec4f) == 4 * sizeof(float), "SbVec4f must be 4 packed floats");

SbBool SoMFVec4f::readBinaryValues(SoInput *in, int count) {
  if (count <= 0) return TRUE;
  if (count > num || count > INT_MAX / 4) return FALSE;
  return in->readBinaryArray(reinterpret_cast<float *>(values), count * 4);
}

void SoMFVec4f::writeBinaryValues(SoOutput *out) const {
  if (num > 0 && num <= INT_MAX / 4) out->writeBinaryArray(reinterpret_cast<const float *>(values), num * 4);
}
