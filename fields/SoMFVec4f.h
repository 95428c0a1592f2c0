#ifndef GLIMMORA_SOMFVEC4F_H
#define GLIMMORA_SOMFVEC4F_H

#include "SbVec4f.h"
#include "SoSubField.h"

// Any number of 4D vectors; the binary form is one array of floats.
class SoMFVec4f : public SoMField {
  SO_MFIELD_HEADER(SoMFVec4f, SbVec4f, const SbVec4f &);

 public:
  void setValues(int start, int count, const float xyz[][4]);
  void set1Value(int index, float x, float y, float z, float w) { set1Value(index, SbVec4f(x, y, z, w)); }
  void set1Value(int index, const float xyz[4]) { set1Value(index, SbVec4f(xyz)); }
  void setValue(float x, float y, float z, float w) { setValue(SbVec4f(x, y, z, w)); }
  void setValue(const float xyz[4]) { setValue(SbVec4f(xyz)); }

 protected:
  // All values as one array of floats.
  SbBool readBinaryValues(SoInput *in, int count) override;
  void writeBinaryValues(SoOutput *out) const override;
};

#endif
