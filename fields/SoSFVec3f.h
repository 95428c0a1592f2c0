#ifndef GLIMMORA_SOSFVEC3F_H
#define GLIMMORA_SOSFVEC3F_H

#include "SbVec3f.h"
#include "SoSField.h"

// One 3D vector.
class SoSFVec3f : public SoSField {
 public:
  SoSFVec3f();
  ~SoSFVec3f() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  static void *createInstance();
  SoType getTypeId() const override { return classTypeId; }

  const SbVec3f &getValue() const {
    evaluate();
    return value;
  }
  void setValue(const SbVec3f &newValue);
  void setValue(float x, float y, float z) { setValue(SbVec3f(x, y, z)); }
  void setValue(const float xyz[3]) { setValue(SbVec3f(xyz)); }

  int operator==(const SoSFVec3f &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFVec3f &f) const { return !(*this == f); }
  const SoSFVec3f &operator=(const SoSFVec3f &f) {
    if (&f != this) setValue(f.getValue());
    return *this;
  }
  const SbVec3f &operator=(const SbVec3f &newValue) {
    setValue(newValue);
    return value;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

  // The file form of one value, shared with the multiple-value class.
  // Reading stops at the first number missing; the numbers before it stay.
  static SbBool readValueOf(SoInput *in, SbVec3f &v);
  static void writeValueOf(SoOutput *out, const SbVec3f &v);

 protected:
  SbVec3f value;

 private:
  static SoType classTypeId;
};

#endif
