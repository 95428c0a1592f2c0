#ifndef GLIMMORA_SOSFLONG_H
#define GLIMMORA_SOSFLONG_H

#include "SoSubField.h"

// A field holding a signed 32-bit integer.
class SoSFLong : public SoSField {
  SO_SFIELD_HEADER(SoSFLong, int32_t, int32_t);
};

#endif
