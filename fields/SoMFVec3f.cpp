/*
 * Fills a run of 3D vectors from plain float triples and carries the values to and from files: one
 * at a time through SoSFVec3f in text, as a single float array in binary.
 */
#include "SoMFVec3f.h"

#include <climits>

#include "SoSFVec3f.h"

SO_MFIELD_SOURCE_MALLOC(SoMFVec3f, SbVec3f, const SbVec3f &)

void SoMFVec3f::setValues(int start, int count, const float xyz[][3]) {
  evaluate();
  // With num 2, start 3 and count 2 the field grows to 5 values, and value 2 is not set here.
  if (start + count > num) makeRoom(start + count);
  if (start + count > num) return;  // no memory
  for (int i = 0; i < count; i++) values[start + i].setValue(xyz[i]);
  valueChanged(TRUE);
}

SbBool SoMFVec3f::read1Value(SoInput *in, int index) { return SoSFVec3f::readValueOf(in, values[index]); }

void SoMFVec3f::write1Value(SoOutput *out, int index) const { SoSFVec3f::writeValueOf(out, values[index]); }

static_assert(sizeof(SbVec3f) == 3 * sizeof(float), "SbVec3f must be 3 packed floats");

SbBool SoMFVec3f::readBinaryValues(SoInput *in, int count) {
  if (count <= 0) return TRUE;
  // The values must already have room; the division keeps count * 3 within int.
  if (count > num || count > INT_MAX / 3) return FALSE;
  return in->readBinaryArray(reinterpret_cast<float *>(values), count * 3);
}

void SoMFVec3f::writeBinaryValues(SoOutput *out) const {
  if (num > 0 && num <= INT_MAX / 3) out->writeBinaryArray(reinterpret_cast<const float *>(values), num * 3);
}
