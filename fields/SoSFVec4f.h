#ifndef GLIMMORA_SOSFVEC4F_H
#define GLIMMORA_SOSFVEC4F_H

#include "SbVec4f.h"
#include "SoSField.h"

// One 4D vector.
class SoSFVec4f : public SoSField {
 public:
  SoSFVec4f();
  ~SoSFVec4f() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  static void *createInstance();
  SoType getTypeId() const override { return classTypeId; }

  const SbVec4f &getValue() const {
    evaluate();
    return value;
  }
  void setValue(const SbVec4f &newValue);
  void setValue(float x, float y, float z, float w) { setValue(SbVec4f(x, y, z, w)); }
  void setValue(const float xyz[4]) { setValue(SbVec4f(xyz)); }

  int operator==(const SoSFVec4f &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFVec4f &f) const { return !(*this == f); }
  const SoSFVec4f &operator=(const SoSFVec4f &f) {
    if (&f != this) setValue(f.getValue());
    return *this;
  }
  const SbVec4f &operator=(const SbVec4f &newValue) {
    setValue(newValue);
    return value;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

  // The file form of one value, shared with the multiple-value class.
  // Reading stops at the first number missing; the numbers before it stay.
  static SbBool readValueOf(SoInput *in, SbVec4f &v);
  static void writeValueOf(SoOutput *out, const SbVec4f &v);

 protected:
  SbVec4f value;

 private:
  static SoType classTypeId;
};

#endif
