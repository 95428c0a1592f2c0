#ifndef GLIMMORA_SOMFVEC3F_H
#define GLIMMORA_SOMFVEC3F_H

#include "SbVec3f.h"
#include "SoSubField.h"

// Any number of 3D vectors; the binary form is one array of floats.
class SoMFVec3f : public SoMField {
  SO_MFIELD_HEADER(SoMFVec3f, SbVec3f, const SbVec3f &);

 public:
  void setValues(int start, int count, const float xyz[][3]);
  void set1Value(int index, float x, float y, float z) { set1Value(index, SbVec3f(x, y, z)); }
  void set1Value(int index, const float xyz[3]) { set1Value(index, SbVec3f(xyz)); }
  void setValue(float x, float y, float z) { setValue(SbVec3f(x, y, z)); }
  void setValue(const float xyz[3]) { setValue(SbVec3f(xyz)); }

 protected:
  // All values as one array of floats.
  SbBool readBinaryValues(SoInput *in, int count) override;
  void writeBinaryValues(SoOutput *out) const override;
};

#endif
