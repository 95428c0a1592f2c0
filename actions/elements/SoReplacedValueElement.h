#ifndef GLIMMORA_SOREPLACEDVALUEELEMENT_H
#define GLIMMORA_SOREPLACEDVALUEELEMENT_H

#include "SoReplacedElement.h"

// What the replaced elements holding one value of type T share: set by a
// node through the virtual setElt (GL subclasses send it), read by get,
// copied on push.
template <typename T>
class SoReplacedValueElement : public SoReplacedElement {
 public:
  void push(SoState *) override { value = static_cast<const SoReplacedValueElement *>(getNextInStack())->value; }

 protected:
  SoReplacedValueElement() {}

  static void setValueAt(int stackIndex, SoState *state, SoNode *node, const T &newValue) {
    SoReplacedValueElement *elt = static_cast<SoReplacedValueElement *>(getElement(state, stackIndex, node));
    if (elt != nullptr) elt->setElt(newValue);
  }
  // The value, or the fallback when the state has no such element.
  static const T &getValueAt(int stackIndex, SoState *state, const T &fallback) {
    const SoReplacedValueElement *elt = static_cast<const SoReplacedValueElement *>(getConstElement(state, stackIndex));
    return elt != nullptr ? elt->value : fallback;
  }

  virtual void setElt(const T &newValue) { value = newValue; }

  T value;
};

#endif
