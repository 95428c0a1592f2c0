#ifndef GLIMMORA_SOMODELMATRIXELEMENT_H
#define GLIMMORA_SOMODELMATRIXELEMENT_H

#include "SbMatrix.h"
#include "SbRotation.h"
#include "SbVec3f.h"
#include "SoAccumulatedElement.h"

// The model matrix: object space to world space, row vectors (p * M).
// Every change premultiplies: after mult(m) the matrix is m * M.
class SoModelMatrixElement : public SoAccumulatedElement {
  SO_ELEMENT_HEADER(SoModelMatrixElement)

  void init(SoState *state) override;
  void push(SoState *state) override;

  static void makeIdentity(SoState *state, SoNode *node);
  static void set(SoState *state, SoNode *node, const SbMatrix &matrix);
  static void mult(SoState *state, SoNode *node, const SbMatrix &matrix);
  static void translateBy(SoState *state, SoNode *node, const SbVec3f &translation);
  static void rotateBy(SoState *state, SoNode *node, const SbRotation &rotation);
  static void scaleBy(SoState *state, SoNode *node, const SbVec3f &scaleFactor);
  // The identity when the state has no model matrix.
  static const SbMatrix &get(SoState *state);
  static const SbMatrix &get(SoState *state, SbBool &isIdent);

  // The arithmetic of every matrix element: a translation or scale applied
  // first (premultiplied), editing the rows in place.
  static void translateMatrix(SbMatrix &m, const SbVec3f &t);
  static void scaleMatrix(SbMatrix &m, const SbVec3f &s);

 protected:
  virtual void makeEltIdentity();
  virtual void setElt(const SbMatrix &matrix);
  virtual void multElt(const SbMatrix &matrix);
  virtual void translateEltBy(const SbVec3f &translation);
  virtual void rotateEltBy(const SbRotation &rotation);
  virtual void scaleEltBy(const SbVec3f &scaleFactor);

  SbMatrix modelMatrix;
  SbBool flagIsIdentity;

 private:
  static SoModelMatrixElement *fetch(SoState *state, SoNode *node);
};

#endif
