#ifndef GLIMMORA_SOGLMODELMATRIXELEMENT_H
#define GLIMMORA_SOGLMODELMATRIXELEMENT_H

#include "SoModelMatrixElement.h"

// The model matrix of GL rendering: it follows GL's model-view stack (a
// push pushes the GL matrix, a pop pops it) and sends every change.
class SoGLModelMatrixElement : public SoModelMatrixElement {
  SO_ELEMENT_HEADER(SoGLModelMatrixElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;

  // The GL commands a translation, a rotation and a scale by these send
  // (for what sends them without the element, as it would).
  static void sendTranslation(const SbVec3f &translation);
  static void sendRotation(const SbRotation &rotation);
  static void sendScale(const SbVec3f &scaleFactor);

 protected:
  void makeEltIdentity() override;
  void setElt(const SbMatrix &matrix) override;
  void multElt(const SbMatrix &matrix) override;
  void translateEltBy(const SbVec3f &translation) override;
  void rotateEltBy(const SbRotation &rotation) override;
  void scaleEltBy(const SbVec3f &scaleFactor) override;

 private:
  SoState *state;
};

#endif
