/*
 * Declares the accumulated texture matrix of the traversal state. Nodes use the static functions,
 * which work on the writable entry and call the protected virtual hooks; readers use get, which
 * goes through getElt.
 */
#ifndef GLIMMORA_SOTEXTUREMATRIXELEMENT_H
#define GLIMMORA_SOTEXTUREMATRIXELEMENT_H

#include "SbMatrix.h"
#include "SbRotation.h"
#include "SbVec3f.h"
#include "SoAccumulatedElement.h"

// The transformation of texture coordinates, accumulated like the model
// matrix.
class SoTextureMatrixElement : public SoAccumulatedElement {
  SO_ELEMENT_HEADER(SoTextureMatrixElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  static void makeIdentity(SoState *state, SoNode *node);
  static void mult(SoState *state, SoNode *node, const SbMatrix &matrix);
  static void translateBy(SoState *state, SoNode *node, const SbVec3f &translation);
  static void rotateBy(SoState *state, SoNode *node, const SbRotation &rotation);
  static void scaleBy(SoState *state, SoNode *node, const SbVec3f &scaleFactor);
  // The identity when the state has none.
  static const SbMatrix &get(SoState *state);

 protected:
  // A subclass that overrides these hooks takes part in each change the static functions make. The
  // hooks leave the node ids alone, as their callers record them.
  virtual void makeEltIdentity();
  virtual void multElt(const SbMatrix &matrix);
  virtual void translateEltBy(const SbVec3f &translation);
  virtual void rotateEltBy(const SbRotation &rotation);
  virtual void scaleEltBy(const SbVec3f &scaleFactor);
  // Virtual so that a subclass can decide which matrix get returns.
  virtual const SbMatrix &getElt() const { return textureMatrix; }

  SbMatrix textureMatrix;

 private:
  static SoTextureMatrixElement *fetch(SoState *state, SoNode *node);
};

#endif
