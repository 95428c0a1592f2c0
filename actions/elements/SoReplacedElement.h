#ifndef GLIMMORA_SOREPLACEDELEMENT_H
#define GLIMMORA_SOREPLACEDELEMENT_H

#include "SoSubElement.h"

// Base of the elements whose value a node replaces as a whole: caches
// compare the id of the node that set the value.
class SoReplacedElement : public SoElement {
  SO_ELEMENT_ABSTRACT_HEADER(SoReplacedElement)

  void init(SoState *state) override;
  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;
  uint32_t getNodeId() const { return nodeId; }

 protected:
  SoReplacedElement();
  ~SoReplacedElement() override;

  // The instance to change, which then records the node's id (0 for no
  // node).
  static SoElement *getElement(SoState *state, int stackIndex, SoNode *node);

  uint32_t nodeId;
};

#endif
