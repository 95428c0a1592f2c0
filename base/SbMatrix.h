#pragma once
// 4x4 transformation matrix of floats, row-vector convention: a point p
// transforms as p * M, the translation lies in row 3, and A * B applies A
// first, then B.

#include <cstdio>

#include "SbBool.h"
#include "SbVec3f.h"

class SbLine;
class SbRotation;
class SbVec4f;

typedef float SbMat[4][4];

class SbMatrix {
 public:
  SbMatrix() = default;  // values left unset
  SbMatrix(float a11, float a12, float a13, float a14, float a21, float a22, float a23, float a24, float a31, float a32,
           float a33, float a34, float a41, float a42, float a43, float a44);
  SbMatrix(const SbMat &m) { setValue(m); }

  void setValue(const SbMat &m);
  void getValue(SbMat &m) const;
  const SbMat &getValue() const { return matrix; }
  SbMatrix &operator=(const SbMat &m) {
    setValue(m);
    return *this;
  }

  static SbMatrix identity();
  void makeIdentity();
  // Exactly the identity, every value compared exactly.
  SbBool isIdentity() const;

  void setRotate(const SbRotation &q);
  void setScale(float s);
  void setScale(const SbVec3f &s);
  void setTranslate(const SbVec3f &t);

  // Composes: translate by -center, rotate by scaleOrientation^-1, scale,
  // rotate by scaleOrientation, rotate, translate by center, translate.
  void setTransform(const SbVec3f &translation, const SbRotation &rotation, const SbVec3f &scaleFactor,
                    const SbRotation &scaleOrientation, const SbVec3f &center);
  void setTransform(const SbVec3f &translation, const SbRotation &rotation, const SbVec3f &scaleFactor,
                    const SbRotation &scaleOrientation);
  void setTransform(const SbVec3f &translation, const SbRotation &rotation, const SbVec3f &scaleFactor);
  // Decomposes about the given center. When the upper 3x3 part is singular
  // the translation is still set, rotation and scale orientation become the
  // identity rotation and the scale factor keeps the caller's value.
  void getTransform(SbVec3f &translation, SbRotation &rotation, SbVec3f &scaleFactor, SbRotation &scaleOrientation,
                    const SbVec3f &center) const;
  void getTransform(SbVec3f &translation, SbRotation &rotation, SbVec3f &scaleFactor,
                    SbRotation &scaleOrientation) const;

  float det3(int r1, int r2, int r3, int c1, int c2, int c3) const;
  float det3() const { return det3(0, 1, 2, 0, 1, 2); }
  float det4() const;

  // Upper 3x3 part = r * diag(s) * transpose(r) * u; t is the translation.
  // FALSE (with only t written) for a singular upper 3x3 part.
  SbBool factor(SbMatrix &r, SbVec3f &s, SbMatrix &u, SbVec3f &t, SbMatrix &proj) const;

  // Never fails: a singular matrix gives large but finite values.
  SbMatrix inverse() const;
  SbMatrix transpose() const;

  SbMatrix &multRight(const SbMatrix &m);  // this = this * m
  SbMatrix &multLeft(const SbMatrix &m);   // this = m * this

  void multVecMatrix(const SbVec3f &src, SbVec3f &dst) const {
    const float x = src[0], y = src[1], z = src[2];
    const float *m0 = matrix[0], *m1 = matrix[1], *m2 = matrix[2], *m3 = matrix[3];
    float rx = x * m0[0] + y * m1[0] + z * m2[0] + m3[0];
    float ry = x * m0[1] + y * m1[1] + z * m2[1] + m3[1];
    float rz = x * m0[2] + y * m1[2] + z * m2[2] + m3[2];
    float rw = x * m0[3] + y * m1[3] + z * m2[3] + m3[3];
    dst.setValue(rx / rw, ry / rw, rz / rw);
  }
  void multMatrixVec(const SbVec3f &src, SbVec3f &dst) const;
  void multDirMatrix(const SbVec3f &src, SbVec3f &dst) const {
    const float x = src[0], y = src[1], z = src[2];
    dst.setValue(x * matrix[0][0] + y * matrix[1][0] + z * matrix[2][0],
                 x * matrix[0][1] + y * matrix[1][1] + z * matrix[2][1],
                 x * matrix[0][2] + y * matrix[1][2] + z * matrix[2][2]);
  }
  void multLineMatrix(const SbLine &src, SbLine &dst) const;

  void print(FILE *fp) const;

  float *operator[](int i) { return matrix[i]; }
  const float *operator[](int i) const { return matrix[i]; }

  SbMatrix &operator*=(const SbMatrix &m) { return multRight(m); }
  friend SbMatrix operator*(const SbMatrix &a, const SbMatrix &b) {
    SbMatrix r(a);
    return r.multRight(b);
  }
  friend int operator==(const SbMatrix &a, const SbMatrix &b);
  friend int operator!=(const SbMatrix &a, const SbMatrix &b) { return !(a == b); }
  // TRUE unless some value differs from m's by more than tolerance.
  SbBool equals(const SbMatrix &m, float tolerance) const;

 private:
  SbMat matrix;

  void jacobi3(float evalues[3], SbVec3f evectors[3], int &rots) const;
  static SbBool affine_inverse(const SbMatrix &in, SbMatrix &out);
  SbBool LUDecomposition(int index[4], float &d);
  void LUBackSubstitution(int index[4], float b[4]) const;
};
