#ifndef GLIMMORA_SOSFULONG_H
#define GLIMMORA_SOSFULONG_H

#include "SoSubField.h"

// A field holding an unsigned 32-bit integer.
class SoSFULong : public SoSField {
  SO_SFIELD_HEADER(SoSFULong, uint32_t, uint32_t);
};

#endif
