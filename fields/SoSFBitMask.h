#ifndef GLIMMORA_SOSFBITMASK_H
#define GLIMMORA_SOSFBITMASK_H

#include "SoSFEnum.h"

// One bit mask: a name of the table, or a parenthesised list of names
// joined by "|" whose values are ORed. Bits that no name covers are
// written as one hexadecimal number inside the list, so that every value
// reads back whole.
class SoSFBitMask : public SoSFEnum {
  SO_FIELD_TYPE_HEADER(SoSFBitMask);

 public:
  const SoSFBitMask &operator=(const SoSFBitMask &f) {
    setValue(f.getValue());
    return *this;
  }
  int operator=(int newValue) {
    setValue(newValue);
    return newValue;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

  // Shared with the multiple-value class; className names the field class
  // in messages.
  static SbBool readMaskValue(SoInput *in, int count, const int *values, const SbName *names, const char *className,
                              int &val);
  static void writeMaskValue(SoOutput *out, int count, const int *values, const SbName *names, int val);

 protected:
  SbBool isNamedValue(int) const override { return TRUE; }
};

#endif
