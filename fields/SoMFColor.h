#ifndef GLIMMORA_SOMFCOLOR_H
#define GLIMMORA_SOMFCOLOR_H

#include "SbColor.h"
#include "SoSubField.h"

// Any number of RGB colours; the binary form is one array of floats.
class SoMFColor : public SoMField {
  SO_MFIELD_HEADER(SoMFColor, SbColor, const SbColor &);

 public:
  void setValues(int start, int count, const float rgb[][3]);
  // Grows like setValues, then sets each colour from hue, saturation, value.
  void setHSVValues(int start, int count, const float hsv[][3]);
  void setValue(const SbVec3f &rgb) { setValue(SbColor(rgb)); }
  void setValue(float r, float g, float b) { setValue(SbColor(r, g, b)); }
  void setValue(const float rgb[3]) { setValue(SbColor(rgb)); }
  void setHSVValue(float h, float s, float v);
  void setHSVValue(const float hsv[3]) { setHSVValue(hsv[0], hsv[1], hsv[2]); }
  void set1Value(int index, const SbVec3f &rgb) { set1Value(index, SbColor(rgb)); }
  void set1Value(int index, float r, float g, float b) { set1Value(index, SbColor(r, g, b)); }
  void set1Value(int index, const float rgb[3]) { set1Value(index, SbColor(rgb)); }
  void set1HSVValue(int index, float h, float s, float v);
  void set1HSVValue(int index, const float hsv[3]) { set1HSVValue(index, hsv[0], hsv[1], hsv[2]); }

 protected:
  // All values as one array of floats.
  SbBool readBinaryValues(SoInput *in, int count) override;
  void writeBinaryValues(SoOutput *out) const override;
};

#endif
