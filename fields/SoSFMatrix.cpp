/*
 * Gives a matrix its file form as 16 numbers, row by row, with blanks, line breaks and indentation
 * added only in text output.
 */
#include "SoSFMatrix.h"

SO_SFIELD_SOURCE(SoSFMatrix, SbMatrix, const SbMatrix &)

SbBool SoSFMatrix::readValueOf(SoInput *in, SbMatrix &m) {
  // Each number goes straight into m, so a read that fails at the sixth leaves the first five
  // already replaced.
  for (int row = 0; row < 4; row++)
    for (int col = 0; col < 4; col++)
      if (!in->read(m[row][col])) return FALSE;
  return TRUE;
}

void SoSFMatrix::writeValueOf(SoOutput *out, const SbMatrix &m) {
  const SbBool text = !out->isBinary();
  // The deeper indentation applies to rows 1 to 3, which start their own lines, and is taken back
  // at the end so that later output keeps its level.
  if (text) out->incrementIndent(2);
  for (int row = 0; row < 4; row++) {
    if (row > 0 && text) {
      out->write('\n');
      out->indent();
    }
    for (int col = 0; col < 4; col++) {
      if (col > 0 && text) out->write(' ');
      out->write(m[row][col]);
    }
  }
  if (text) out->decrementIndent(2);
}

SbBool SoSFMatrix::readValue(SoInput *in) { return readValueOf(in, value); }

void SoSFMatrix::writeValue(SoOutput *out) const { writeValueOf(out, value); }
