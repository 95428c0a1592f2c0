#ifndef GLIMMORA_SOSFSTRING_H
#define GLIMMORA_SOSFSTRING_H

#include "SbString.h"
#include "SoSField.h"

// One string, written in double quotes.
class SoSFString : public SoSField {
 public:
  SoSFString();
  ~SoSFString() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  static void *createInstance();
  SoType getTypeId() const override { return classTypeId; }

  const SbString &getValue() const {
    evaluate();
    return value;
  }
  void setValue(const SbString &newValue);
  void setValue(const char *text) { setValue(SbString(text)); }

  int operator==(const SoSFString &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFString &f) const { return !(*this == f); }
  const SoSFString &operator=(const SoSFString &f) {
    if (&f != this) setValue(f.getValue());
    return *this;
  }
  const SbString &operator=(const SbString &newValue) {
    setValue(newValue);
    return value;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

 protected:
  SbString value;

 private:
  static SoType classTypeId;
};

#endif
