#ifndef GLIMMORA_SOGLTEXTUREMATRIXELEMENT_H
#define GLIMMORA_SOGLTEXTUREMATRIXELEMENT_H

#include "SoTextureMatrixElement.h"

// The texture matrix of GL rendering: every change goes to GL's texture
// matrix; a pop loads the uncovered matrix again.
class SoGLTextureMatrixElement : public SoTextureMatrixElement {
  SO_ELEMENT_HEADER(SoGLTextureMatrixElement)

  void pop(SoState *state, const SoElement *prevTopElement) override;

 protected:
  void makeEltIdentity() override;
  void multElt(const SbMatrix &matrix) override;
  void translateEltBy(const SbVec3f &translation) override;
  void rotateEltBy(const SbRotation &rotation) override;
  void scaleEltBy(const SbVec3f &scaleFactor) override;
};

#endif
