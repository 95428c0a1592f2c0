#ifndef GLIMMORA_SOSFMATRIX_H
#define GLIMMORA_SOSFMATRIX_H

#include "SbMatrix.h"
#include "SoSubField.h"

// One 4x4 matrix.
class SoSFMatrix : public SoSField {
  SO_SFIELD_HEADER(SoSFMatrix, SbMatrix, const SbMatrix &);

 public:
  // 16 numbers, row by row.
  void setValue(float a11, float a12, float a13, float a14, float a21, float a22, float a23, float a24, float a31,
                float a32, float a33, float a34, float a41, float a42, float a43, float a44) {
    setValue(SbMatrix(a11, a12, a13, a14, a21, a22, a23, a24, a31, a32, a33, a34, a41, a42, a43, a44));
  }

  // The file form of one value, shared with the multiple-value class:
  // the 16 numbers row by row; in text rows 1 to 3 start new lines.
  static SbBool readValueOf(SoInput *in, SbMatrix &m);
  static void writeValueOf(SoOutput *out, const SbMatrix &m);
};

#endif
