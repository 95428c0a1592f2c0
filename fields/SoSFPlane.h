#ifndef GLIMMORA_SOSFPLANE_H
#define GLIMMORA_SOSFPLANE_H

#include "SbPlane.h"
#include "SoSField.h"

// One oriented plane: a unit normal and the distance from the origin.
class SoSFPlane : public SoSField {
 public:
  SoSFPlane();
  ~SoSFPlane() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  static void *createInstance();
  SoType getTypeId() const override { return classTypeId; }

  const SbPlane &getValue() const {
    evaluate();
    return value;
  }
  void setValue(const SbPlane &newValue);

  int operator==(const SoSFPlane &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFPlane &f) const { return !(*this == f); }
  const SoSFPlane &operator=(const SoSFPlane &f) {
    if (&f != this) setValue(f.getValue());
    return *this;
  }
  const SbPlane &operator=(const SbPlane &newValue) {
    setValue(newValue);
    return value;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

  // The file form of one value (normal x y z, then the distance), shared
  // with the multiple-value class; FALSE when any number is missing, and
  // nothing is stored then.
  static SbBool readValueOf(SoInput *in, SbPlane &p);
  static void writeValueOf(SoOutput *out, const SbPlane &p);

 protected:
  SbPlane value;

 private:
  static SoType classTypeId;
};

#endif
