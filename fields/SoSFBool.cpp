/*
 * Reads a boolean as an integer first and, in text only, falls back to the words TRUE and FALSE;
 * the instance methods pass the field's value to the static pair that holds the format.
 */
#include "SoSFBool.h"

#include "SoReadError.h"

SO_SFIELD_SOURCE(SoSFBool, SbBool, SbBool)

SbBool SoSFBool::readValue(SoInput *in) { return readBoolValue(in, value, "SoSFBool"); }

void SoSFBool::writeValue(SoOutput *out) const { SoSFBool::writeBoolValue(out, value); }

SbBool SoSFBool::readBoolValue(SoInput *in, SbBool &v, const char *className) {
  int i;
  if (in->read(i)) {
    v = i;
    if (i == 0 || i == 1) return TRUE;
    SoReadError::post(in, "Illegal value for %s: %d (must be 0 or 1)", className, i);
    return FALSE;
  }
  // Words exist only in text, so in binary a failed integer read is final.
  if (in->isBinary()) return FALSE;

  SbName word;
  if (!in->read(word, TRUE) || !word) return FALSE;
  if (word == "TRUE") {
    v = TRUE;
    return TRUE;
  }
  if (word == "FALSE") {
    v = FALSE;
    return TRUE;
  }
  SoReadError::post(in, "Unknown value (\"%s\") for %s (must be TRUE or FALSE)", word.getString(), className);
  return FALSE;
}

void SoSFBool::writeBoolValue(SoOutput *out, SbBool v) {
  if (out->isBinary())
    out->write(v ? 1 : 0);
  else
    out->write(v ? "TRUE" : "FALSE");
}
