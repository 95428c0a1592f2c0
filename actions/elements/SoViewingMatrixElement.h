#ifndef GLIMMORA_SOVIEWINGMATRIXELEMENT_H
#define GLIMMORA_SOVIEWINGMATRIXELEMENT_H

#include "SbMatrix.h"
#include "SoReplacedValueElement.h"

// The viewing matrix a camera sets.
class SoViewingMatrixElement : public SoReplacedValueElement<SbMatrix> {
  SO_ELEMENT_HEADER(SoViewingMatrixElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, const SbMatrix &matrix) {
    setValueAt(classStackIndex, state, node, matrix);
  }
  // The identity when the state has none.
  static const SbMatrix &get(SoState *state);
};

#endif
