#ifndef GLIMMORA_SOSFCOLOR_H
#define GLIMMORA_SOSFCOLOR_H

#include "SbColor.h"
#include "SoSubField.h"

// One RGB colour.
class SoSFColor : public SoSField {
  SO_SFIELD_HEADER(SoSFColor, SbColor, const SbColor &);

 public:
  void setValue(const SbVec3f &rgb) { setValue(SbColor(rgb)); }
  void setValue(float r, float g, float b) { setValue(SbColor(r, g, b)); }
  void setValue(const float rgb[3]) { setValue(SbColor(rgb)); }
  // The colour of a hue, saturation and value.
  void setHSVValue(float h, float s, float v);
  void setHSVValue(const float hsv[3]) { setHSVValue(hsv[0], hsv[1], hsv[2]); }

  // The file form of one value, shared with the multiple-value class.
  // Reading stops at the first number missing; the numbers before it stay.
  static SbBool readValueOf(SoInput *in, SbColor &v);
  static void writeValueOf(SoOutput *out, const SbColor &v);
};

#endif
