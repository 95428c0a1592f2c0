#ifndef GLIMMORA_SOSFVEC4F_H
#define GLIMMORA_SOSFVEC4F_H

#include "SbVec4f.h"
#include "SoSubField.h"

// One 4D vector.
class SoSFVec4f : public SoSField {
  SO_SFIELD_HEADER(SoSFVec4f, SbVec4f, const SbVec4f &);

 public:
  void setValue(float x, float y, float z, float w) { setValue(SbVec4f(x, y, z, w)); }
  void setValue(const float xyz[4]) { setValue(SbVec4f(xyz)); }

  // The file form of one value, shared with the multiple-value class.
  // Reading stops at the first number missing; the numbers before it stay.
  static SbBool readValueOf(SoInput *in, SbVec4f &v);
  static void writeValueOf(SoOutput *out, const SbVec4f &v);
};

#endif
