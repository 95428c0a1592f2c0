#ifndef GLIMMORA_SOSFSTRING_H
#define GLIMMORA_SOSFSTRING_H

#include "SbString.h"
#include "SoSubField.h"

// One string, written in double quotes.
class SoSFString : public SoSField {
  SO_SFIELD_HEADER(SoSFString, SbString, const SbString &);

 public:
  void setValue(const char *text) { setValue(SbString(text)); }
};

#endif
