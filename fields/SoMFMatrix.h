/*
 * Declares a list field of matrices, with a shortcut that sets it from 16 separate numbers.
 */
#ifndef GLIMMORA_SOMFMATRIX_H
#define GLIMMORA_SOMFMATRIX_H

#include "SbMatrix.h"
#include "SoSubField.h"

// Any number of 4x4 matrices.
class SoMFMatrix : public SoMField {
  SO_MFIELD_HEADER(SoMFMatrix, SbMatrix, const SbMatrix &);

 public:
  // 16 numbers, row by row.
  void setValue(float a11, float a12, float a13, float a14, float a21, float a22, float a23, float a24, float a31,
                float a32, float a33, float a34, float a41, float a42, float a43, float a44) {
    // Forwards to the setValue taking an SbMatrix; a12 is row 1, column 2.
    setValue(SbMatrix(a11, a12, a13, a14, a21, a22, a23, a24, a31, a32, a33, a34, a41, a42, a43, a44));
  }
};

#endif
