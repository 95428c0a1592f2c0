#ifndef GLIMMORA_SOMFFLOAT_H
#define GLIMMORA_SOMFFLOAT_H

#include "SoSubField.h"

// A field holding any number of values, each an IEEE single-precision float.
class SoMFFloat : public SoMField {
  SO_MFIELD_HEADER(SoMFFloat, float, float);

 protected:
  int getNumValuesPerLine() const override { return 4; }
  // All values as one array of 32-bit words.
  SbBool readBinaryValues(SoInput *in, int count) override;
  void writeBinaryValues(SoOutput *out) const override;
};

#endif
