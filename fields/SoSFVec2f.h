#ifndef GLIMMORA_SOSFVEC2F_H
#define GLIMMORA_SOSFVEC2F_H

#include "SbVec2f.h"
#include "SoSField.h"

// One 2D vector.
class SoSFVec2f : public SoSField {
 public:
  SoSFVec2f();
  ~SoSFVec2f() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  static void *createInstance();
  SoType getTypeId() const override { return classTypeId; }

  const SbVec2f &getValue() const {
    evaluate();
    return value;
  }
  void setValue(const SbVec2f &newValue);
  void setValue(float x, float y) { setValue(SbVec2f(x, y)); }
  void setValue(const float xyz[2]) { setValue(SbVec2f(xyz)); }

  int operator==(const SoSFVec2f &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFVec2f &f) const { return !(*this == f); }
  const SoSFVec2f &operator=(const SoSFVec2f &f) {
    if (&f != this) setValue(f.getValue());
    return *this;
  }
  const SbVec2f &operator=(const SbVec2f &newValue) {
    setValue(newValue);
    return value;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

  // The file form of one value, shared with the multiple-value class.
  // Reading stops at the first number missing; the numbers before it stay.
  static SbBool readValueOf(SoInput *in, SbVec2f &v);
  static void writeValueOf(SoOutput *out, const SbVec2f &v);

 protected:
  SbVec2f value;

 private:
  static SoType classTypeId;
};

#endif
