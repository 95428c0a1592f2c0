#ifndef GLIMMORA_SOSFNAME_H
#define GLIMMORA_SOSFNAME_H

#include "SbName.h"
#include "SoSField.h"

// One unique name, always written in double quotes.
class SoSFName : public SoSField {
 public:
  SoSFName();
  ~SoSFName() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  static void *createInstance();
  SoType getTypeId() const override { return classTypeId; }

  const SbName &getValue() const {
    evaluate();
    return value;
  }
  void setValue(const SbName &newValue);
  void setValue(const char *text) { setValue(SbName(text)); }

  int operator==(const SoSFName &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFName &f) const { return !(*this == f); }
  const SoSFName &operator=(const SoSFName &f) {
    if (&f != this) setValue(f.getValue());
    return *this;
  }
  const SbName &operator=(const SbName &newValue) {
    setValue(newValue);
    return value;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

 protected:
  SbName value;

 private:
  static SoType classTypeId;
};

#endif
