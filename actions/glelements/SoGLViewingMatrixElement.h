#ifndef GLIMMORA_SOGLVIEWINGMATRIXELEMENT_H
#define GLIMMORA_SOGLVIEWINGMATRIXELEMENT_H

#include "SoViewingMatrixElement.h"

// The viewing matrix of GL rendering: GL's model-view matrix becomes the
// model matrix followed by the viewing matrix on every set and pop.
class SoGLViewingMatrixElement : public SoViewingMatrixElement {
  SO_ELEMENT_HEADER(SoGLViewingMatrixElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;

 protected:
  void setElt(const SbMatrix &matrix) override;

 private:
  void send();
  SoState *state;
};

#endif
