/*
 * Ties each replaced value to the id of the node that set it, so that a match compares two ids and
 * never the values themselves.
 */
#include "SoReplacedElement.h"

#include "SoNode.h"

SO_ELEMENT_SOURCE(SoReplacedElement);

void SoReplacedElement::initClass() { SO_ELEMENT_INIT_ABSTRACT_CLASS(SoReplacedElement, SoElement); }

SoReplacedElement::SoReplacedElement() : nodeId(0) {}

SoReplacedElement::~SoReplacedElement() {}

void SoReplacedElement::init(SoState *) { nodeId = 0; }

SbBool SoReplacedElement::matches(const SoElement *elt) const {
  return nodeId == static_cast<const SoReplacedElement *>(elt)->nodeId;
}

SoElement *SoReplacedElement::copyMatchInfo() const {
  // Created from the runtime type, so a subclass yields its own kind; only the id is filled in,
  // being all that matches reads.
  SoReplacedElement *result = static_cast<SoReplacedElement *>(getTypeId().createInstance());
  if (result != nullptr) result->nodeId = nodeId;
  return result;
}

SoElement *SoReplacedElement::getElement(SoState *state, int stackIndex, SoNode *node) {
  SoReplacedElement *elt = static_cast<SoReplacedElement *>(SoElement::getElement(state, stackIndex, node));
  if (elt != nullptr) elt->nodeId = (node != nullptr) ? node->getNodeId() : 0;
  return elt;
}
