/*
 * Holds a list of colours, stored as RGB even when set from HSV, with text handled by SoSFColor
 * and binary data moved as one float array.
 */
#include "SoMFColor.h"

#include <climits>

#include "SoSFColor.h"

SO_MFIELD_SOURCE_MALLOC(SoMFColor, SbColor, const SbColor &)

void SoMFColor::setValues(int start, int count, const float rgb[][3]) {
  evaluate();
  // Grows only when the range passes the end: start 3 and count 2 on 4 values makes 5, while start
  // 0 leaves the size alone.
  if (start + count > num) makeRoom(start + count);
  if (start + count > num) return;  // no memory
  for (int i = 0; i < count; i++) values[start + i].setValue(rgb[i]);
  valueChanged(TRUE);
}

void SoMFColor::setHSVValues(int start, int count, const float hsv[][3]) {
  evaluate();
  if (start + count > num) makeRoom(start + count);
  if (start + count > num) return;  // no memory
  for (int i = 0; i < count; i++) values[start + i].setHSVValue(hsv[i]);
  valueChanged(TRUE);
}

void SoMFColor::setHSVValue(float h, float s, float v) {
  SbColor c(0.0f, 0.0f, 0.0f);
  c.setHSVValue(h, s, v);
  setValue(c);
}

void SoMFColor::set1HSVValue(int index, float h, float s, float v) {
  SbColor c(0.0f, 0.0f, 0.0f);
  c.setHSVValue(h, s, v);
  set1Value(index, c);
}

SbBool SoMFColor::read1Value(SoInput *in, int index) { return SoSFColor::readValueOf(in, values[index]); }

void SoMFColor::write1Value(SoOutput *out, int index) const { SoSFColor::writeValueOf(out, values[index]); }

// The binary methods cast the colour array to float, which holds only without padding.
static_assert(sizeof(SbColor) == 3 * sizeof(float), "SbColor must be 3 packed floats");

SbBool SoMFColor::readBinaryValues(SoInput *in, int count) {
  if (count <= 0) return TRUE;
  // The array must already have room for count colours, and count * 3 must fit in an int.
  if (count > num || count > INT_MAX / 3) return FALSE;
  return in->readBinaryArray(reinterpret_cast<float *>(values), count * 3);
}

void SoMFColor::writeBinaryValues(SoOutput *out) const {
  if (num > 0 && num <= INT_MAX / 3) out->writeBinaryArray(reinterpret_cast<const float *>(values), num * 3);
}
