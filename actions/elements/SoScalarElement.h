#ifndef GLIMMORA_SOSCALARELEMENT_H
#define GLIMMORA_SOSCALARELEMENT_H

#include "SoSubElement.h"

// What the elements holding one number share: the value, its static set
// and get by stack index, copying on push, and matching by value.
template <typename T>
class SoScalarElement : public SoElement {
 public:
  // Sets the value of the element class with that stack index (nothing
  // when the state lacks it or its value is overridden).
  static void set(int stackIndex, SoState *state, SoNode *node, T value) {
    SoScalarElement *elt = static_cast<SoScalarElement *>(getElement(state, stackIndex, node));
    if (elt != nullptr) elt->setElt(value);
  }
  // The value of the element class with that stack index, recorded as a
  // dependency of the open caches; defaultValue when the state lacks it.
  static T get(int stackIndex, SoState *state, T defaultValue = 0) {
    const SoScalarElement *elt = static_cast<const SoScalarElement *>(getConstElement(state, stackIndex));
    return elt != nullptr ? elt->data : defaultValue;
  }

  void init(SoState *) override { data = 0; }
  void push(SoState *) override { data = static_cast<const SoScalarElement *>(getNextInStack())->data; }
  SbBool matches(const SoElement *elt) const override {
    return data == static_cast<const SoScalarElement *>(elt)->data;
  }
  SoElement *copyMatchInfo() const override {
    SoScalarElement *result = static_cast<SoScalarElement *>(getTypeId().createInstance());
    if (result != nullptr) result->data = data;
    return result;
  }

 protected:
  SoScalarElement() : data(0) {}
  // Stores the value (GL elements also send it).
  virtual void setElt(T value) { data = value; }

  T data;
};

#endif
