#ifndef GLIMMORA_SOSFTIME_H
#define GLIMMORA_SOSFTIME_H

#include "SbTime.h"
#include "SoSField.h"

// One time, written as a number of seconds.
class SoSFTime : public SoSField {
 public:
  SoSFTime();
  ~SoSFTime() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  static void *createInstance();
  SoType getTypeId() const override { return classTypeId; }

  const SbTime &getValue() const {
    evaluate();
    return value;
  }
  void setValue(const SbTime &newValue);

  int operator==(const SoSFTime &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFTime &f) const { return !(*this == f); }
  const SoSFTime &operator=(const SoSFTime &f) {
    if (&f != this) setValue(f.getValue());
    return *this;
  }
  const SbTime &operator=(const SbTime &newValue) {
    setValue(newValue);
    return value;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

 protected:
  SbTime value;

 private:
  static SoType classTypeId;
};

#endif
