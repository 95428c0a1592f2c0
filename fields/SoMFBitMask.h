#ifndef GLIMMORA_SOMFBITMASK_H
#define GLIMMORA_SOMFBITMASK_H

#include "SoMFEnum.h"

// Any number of bit masks, each a name or a parenthesised list of names
// joined by "|" (bits without a name as one number in the list).
class SoMFBitMask : public SoMFEnum {
  SO_FIELD_TYPE_HEADER(SoMFBitMask);

 public:
  int operator=(int newValue) {
    setValue(newValue);
    return newValue;
  }
  const SoMFBitMask &operator=(const SoMFBitMask &f) {
    SoMFEnum::operator=(f);
    return *this;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

 protected:
  SbBool read1Value(SoInput *in, int index) override;
  void write1Value(SoOutput *out, int index) const override;
  SbBool isNamedValue(int) const override { return TRUE; }
};

#endif
