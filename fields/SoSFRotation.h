#ifndef GLIMMORA_SOSFROTATION_H
#define GLIMMORA_SOSFROTATION_H

#include "SbRotation.h"
#include "SoSField.h"

// One rotation, kept as a quaternion and written as an axis and an angle.
class SoSFRotation : public SoSField {
 public:
  SoSFRotation();
  ~SoSFRotation() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  static void *createInstance();
  SoType getTypeId() const override { return classTypeId; }

  const SbRotation &getValue() const {
    evaluate();
    return value;
  }
  void setValue(const SbRotation &newValue);
  // A quaternion, normalised.
  void setValue(float x, float y, float z, float w) { setValue(SbRotation(x, y, z, w)); }
  void setValue(const float q[4]) { setValue(SbRotation(q)); }
  void setValue(const SbVec3f &axis, float angle) { setValue(SbRotation(axis, angle)); }

  int operator==(const SoSFRotation &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFRotation &f) const { return !(*this == f); }
  const SoSFRotation &operator=(const SoSFRotation &f) {
    if (&f != this) setValue(f.getValue());
    return *this;
  }
  const SbRotation &operator=(const SbRotation &newValue) {
    setValue(newValue);
    return value;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

  // The file form of one value (axis x y z, then the angle in radians),
  // shared with the multiple-value class. Reading gives the axis and the
  // angle; FALSE when any of the four numbers is missing.
  static SbBool readValueOf(SoInput *in, SbVec3f &axis, float &angle);
  static void writeValueOf(SoOutput *out, const SbRotation &r);

 protected:
  SbRotation value;

 private:
  static SoType classTypeId;
};

#endif
