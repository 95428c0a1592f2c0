#ifndef GLIMMORA_SOGLPROJECTIONMATRIXELEMENT_H
#define GLIMMORA_SOGLPROJECTIONMATRIXELEMENT_H

#include "SoProjectionMatrixElement.h"

// The projection matrix of GL rendering, sent on every set and pop.
class SoGLProjectionMatrixElement : public SoProjectionMatrixElement {
  SO_ELEMENT_HEADER(SoGLProjectionMatrixElement)

  void pop(SoState *state, const SoElement *prevTopElement) override;

 protected:
  void setElt(const SbMatrix &matrix) override;

 private:
  void send() const;
};

#endif
