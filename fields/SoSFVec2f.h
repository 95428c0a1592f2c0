#ifndef GLIMMORA_SOSFVEC2F_H
#define GLIMMORA_SOSFVEC2F_H

#include "SbVec2f.h"
#include "SoSubField.h"

// One 2D vector.
class SoSFVec2f : public SoSField {
  SO_SFIELD_HEADER(SoSFVec2f, SbVec2f, const SbVec2f &);

 public:
  void setValue(float x, float y) { setValue(SbVec2f(x, y)); }
  void setValue(const float xyz[2]) { setValue(SbVec2f(xyz)); }

  // The file form of one value, shared with the multiple-value class.
  // Reading stops at the first number missing; the numbers before it stay.
  static SbBool readValueOf(SoInput *in, SbVec2f &v);
  static void writeValueOf(SoOutput *out, const SbVec2f &v);
};

#endif
