#ifndef GLIMMORA_SOMFSHORT_H
#define GLIMMORA_SOMFSHORT_H

#include "SoSubField.h"

// A field holding any number of values, each a signed 16-bit integer.
class SoMFShort : public SoMField {
  SO_MFIELD_HEADER(SoMFShort, short, short);

 protected:
  int getNumValuesPerLine() const override { return 8; }
};

#endif
