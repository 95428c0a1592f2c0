#ifndef GLIMMORA_SOMFVEC2F_H
#define GLIMMORA_SOMFVEC2F_H

#include "SbVec2f.h"
#include "SoSubField.h"

// Any number of 2D vectors; the binary form is one array of floats.
class SoMFVec2f : public SoMField {
  SO_MFIELD_HEADER(SoMFVec2f, SbVec2f, const SbVec2f &);

 public:
  void setValues(int start, int count, const float xyz[][2]);
  void set1Value(int index, float x, float y) { set1Value(index, SbVec2f(x, y)); }
  void set1Value(int index, const float xyz[2]) { set1Value(index, SbVec2f(xyz)); }
  void setValue(float x, float y) { setValue(SbVec2f(x, y)); }
  void setValue(const float xyz[2]) { setValue(SbVec2f(xyz)); }

 protected:
  // All values as one array of floats.
  SbBool readBinaryValues(SoInput *in, int count) override;
  void writeBinaryValues(SoOutput *out) const override;
};

#endif
