/*
 * Holds a list of matrices, leaving the text form of each one to the SoSFMatrix helpers.
 */
#include "SoMFMatrix.h"

#include "SoSFMatrix.h"

SO_MFIELD_SOURCE_MALLOC(SoMFMatrix, SbMatrix, const SbMatrix &)

SbBool SoMFMatrix::read1Value(SoInput *in, int index) { return SoSFMatrix::readValueOf(in, values[index]); }

void SoMFMatrix::write1Value(SoOutput *out, int index) const { SoSFMatrix::writeValueOf(out, values[index]); }
