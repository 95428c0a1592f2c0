#ifndef GLIMMORA_SOSFSHORT_H
#define GLIMMORA_SOSFSHORT_H

#include "SoSubField.h"

// A field holding a signed 16-bit integer.
class SoSFShort : public SoSField {
  SO_SFIELD_HEADER(SoSFShort, short, short);
};

#endif
