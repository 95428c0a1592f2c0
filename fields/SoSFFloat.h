#ifndef GLIMMORA_SOSFFLOAT_H
#define GLIMMORA_SOSFFLOAT_H

#include "SoSubField.h"

// A field holding an IEEE single-precision float.
class SoSFFloat : public SoSField {
  SO_SFIELD_HEADER(SoSFFloat, float, float);
};

#endif
