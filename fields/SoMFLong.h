#ifndef GLIMMORA_SOMFLONG_H
#define GLIMMORA_SOMFLONG_H

#include "SoSubField.h"

// A field holding any number of values, each a signed 32-bit integer.
class SoMFLong : public SoMField {
  SO_MFIELD_HEADER(SoMFLong, int32_t, int32_t);

 protected:
  int getNumValuesPerLine() const override { return 8; }
  // All values as one array of 32-bit words.
  SbBool readBinaryValues(SoInput *in, int count) override;
  void writeBinaryValues(SoOutput *out) const override;
};

#endif
