#ifndef GLIMMORA_SOBBOXMODELMATRIXELEMENT_H
#define GLIMMORA_SOBBOXMODELMATRIXELEMENT_H

#include "SoModelMatrixElement.h"

// The model matrix of bounding-box traversals: every change also reaches
// the local bounding-box matrix.
class SoBBoxModelMatrixElement : public SoModelMatrixElement {
  SO_ELEMENT_HEADER(SoBBoxModelMatrixElement)

  void init(SoState *state) override;
  void push(SoState *state) override;

  // The model matrix becomes the identity for the node, and the local
  // matrices of every open level too (a reset path's end).
  static void reset(SoState *state, SoNode *node);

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
