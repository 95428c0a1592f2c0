#ifndef GLIMMORA_SOSFVEC3F_H
#define GLIMMORA_SOSFVEC3F_H

#include "SbVec3f.h"
#include "SoSubField.h"

// One 3D vector.
class SoSFVec3f : public SoSField {
  SO_SFIELD_HEADER(SoSFVec3f, SbVec3f, const SbVec3f &);

 public:
  void setValue(float x, float y, float z) { setValue(SbVec3f(x, y, z)); }
  void setValue(const float xyz[3]) { setValue(SbVec3f(xyz)); }

  // The file form of one value, shared with the multiple-value class.
  // Reading stops at the first number missing; the numbers before it stay.
  static SbBool readValueOf(SoInput *in, SbVec3f &v);
  static void writeValueOf(SoOutput *out, const SbVec3f &v);
};

#endif
