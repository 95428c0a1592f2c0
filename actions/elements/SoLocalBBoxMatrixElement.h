#ifndef GLIMMORA_SOLOCALBBOXMATRIXELEMENT_H
#define GLIMMORA_SOLOCALBBOXMATRIXELEMENT_H

#include "SbMatrix.h"
#include "SbRotation.h"
#include "SbVec3f.h"
#include "SoSubElement.h"

// The transformations applied since the innermost separator that caches a
// bounding box began: boxes are taken into that separator's space. Never
// compared by caches.
class SoLocalBBoxMatrixElement : public SoElement {
  SO_ELEMENT_HEADER(SoLocalBBoxMatrixElement)

  void init(SoState *state) override;
  void push(SoState *state) override;

  static void makeIdentity(SoState *state);
  // An absolute model matrix, made relative to the one at the last push.
  static void set(SoState *state, const SbMatrix &matrix);
  static void mult(SoState *state, const SbMatrix &matrix);
  static void translateBy(SoState *state, const SbVec3f &translation);
  static void rotateBy(SoState *state, const SbRotation &rotation);
  static void scaleBy(SoState *state, const SbVec3f &scaleFactor);
  // The identity in every instance of the stack.
  static void resetAll(SoState *state);
  // The identity when the state has none.
  static const SbMatrix &get(SoState *state);

  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;

 private:
  static SoLocalBBoxMatrixElement *fetch(SoState *state);

  SbMatrix localMatrix;
  // The model matrix when the element was pushed (init: the identity).
  SbMatrix modelMatrixAtPush;
};

#endif
