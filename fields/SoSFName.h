#ifndef GLIMMORA_SOSFNAME_H
#define GLIMMORA_SOSFNAME_H

#include "SbName.h"
#include "SoSubField.h"

// One unique name, always written in double quotes.
class SoSFName : public SoSField {
  SO_SFIELD_HEADER(SoSFName, SbName, const SbName &);

 public:
  void setValue(const char *text) { setValue(SbName(text)); }
};

#endif
