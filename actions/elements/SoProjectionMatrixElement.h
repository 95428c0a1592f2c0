#ifndef GLIMMORA_SOPROJECTIONMATRIXELEMENT_H
#define GLIMMORA_SOPROJECTIONMATRIXELEMENT_H

#include "SbMatrix.h"
#include "SoReplacedValueElement.h"

// The projection matrix a camera sets.
class SoProjectionMatrixElement : public SoReplacedValueElement<SbMatrix> {
  SO_ELEMENT_HEADER(SoProjectionMatrixElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, const SbMatrix &matrix) {
    setValueAt(classStackIndex, state, node, matrix);
  }
  // The identity when the state has none.
  static const SbMatrix &get(SoState *state);
};

#endif
