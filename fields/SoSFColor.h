#ifndef GLIMMORA_SOSFCOLOR_H
#define GLIMMORA_SOSFCOLOR_H

#include "SbColor.h"
#include "SoSField.h"

// One RGB colour.
class SoSFColor : public SoSField {
 public:
  SoSFColor();
  ~SoSFColor() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  static void *createInstance();
  SoType getTypeId() const override { return classTypeId; }

  const SbColor &getValue() const {
    evaluate();
    return value;
  }
  void setValue(const SbColor &newValue);
  void setValue(const SbVec3f &rgb) { setValue(SbColor(rgb)); }
  void setValue(float r, float g, float b) { setValue(SbColor(r, g, b)); }
  void setValue(const float rgb[3]) { setValue(SbColor(rgb)); }
  // The colour of a hue, saturation and value.
  void setHSVValue(float h, float s, float v);
  void setHSVValue(const float hsv[3]) { setHSVValue(hsv[0], hsv[1], hsv[2]); }

  int operator==(const SoSFColor &f) const { return getValue() == f.getValue(); }
  int operator!=(const SoSFColor &f) const { return !(*this == f); }
  const SoSFColor &operator=(const SoSFColor &f) {
    if (&f != this) setValue(f.getValue());
    return *this;
  }
  const SbColor &operator=(const SbColor &newValue) {
    setValue(newValue);
    return value;
  }

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

  // The file form of one value, shared with the multiple-value class.
  // Reading stops at the first number missing; the numbers before it stay.
  static SbBool readValueOf(SoInput *in, SbColor &v);
  static void writeValueOf(SoOutput *out, const SbColor &v);

 protected:
  SbColor value;

 private:
  static SoType classTypeId;
};

#endif
