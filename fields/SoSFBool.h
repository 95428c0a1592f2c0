#ifndef GLIMMORA_SOSFBOOL_H
#define GLIMMORA_SOSFBOOL_H

#include "SoSubField.h"

// A field holding a boolean (TRUE 1, FALSE 0).
class SoSFBool : public SoSField {
  SO_SFIELD_HEADER(SoSFBool, SbBool, SbBool);

 public:
  // One boolean: an integer that must be 0 or 1, or in text also the
  // words "TRUE" and "FALSE"; className names the field in messages.
  static SbBool readBoolValue(SoInput *in, SbBool &v, const char *className);
  // "TRUE" or "FALSE" in text, 1 or 0 in binary.
  static void writeBoolValue(SoOutput *out, SbBool v);
};

#endif
