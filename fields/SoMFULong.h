#ifndef GLIMMORA_SOMFULONG_H
#define GLIMMORA_SOMFULONG_H

#include "SoSubField.h"

// A field holding any number of values, each an unsigned 32-bit integer.
class SoMFULong : public SoMField {
  SO_MFIELD_HEADER(SoMFULong, uint32_t, uint32_t);

 protected:
  int getNumValuesPerLine() const override { return 8; }
  // All values as one array of 32-bit words.
  SbBool readBinaryValues(SoInput *in, int count) override;
  void writeBinaryValues(SoOutput *out) const override;
};

#endif
