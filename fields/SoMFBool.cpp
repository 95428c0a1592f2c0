/*
 * Holds a list of booleans, sharing the text reading and writing of single values with SoSFBool.
 */
#include "SoMFBool.h"

#include "SoSFBool.h"

SO_MFIELD_SOURCE_MALLOC(SoMFBool, SbBool, SbBool)

SbBool SoMFBool::read1Value(SoInput *in, int index) { return SoSFBool::readBoolValue(in, values[index], "SoMFBool"); }

void SoMFBool::write1Value(SoOutput *out, int index) const { SoSFBool::writeBoolValue(out, values[index]); }
