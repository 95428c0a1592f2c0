#ifndef GLIMMORA_SOREPLACEDLISTELEMENT_H
#define GLIMMORA_SOREPLACEDLISTELEMENT_H

#include <cstdint>

#include "SoReplacedElement.h"

// What the elements holding a list of values share: a count and a pointer
// into the setting node's storage (never copied). A list set with no
// values holds the class default instead, so a reader never indexes an
// empty list.
template <typename T>
class SoReplacedListElement : public SoReplacedElement {
 public:
  int32_t getNum() const { return numValues; }
  const T &get(int index) const { return values[index]; }
  const T *getArrayPtr() const { return values; }

  void init(SoState *state) override {
    SoReplacedElement::init(state);
    numValues = 1;
    values = defaultValue;
  }
  void push(SoState *) override {
    const SoReplacedListElement *below = static_cast<const SoReplacedListElement *>(this->getNextInStack());
    numValues = below->numValues;
    values = below->values;
  }

 protected:
  explicit SoReplacedListElement(const T *dflt) : numValues(1), values(dflt), defaultValue(dflt) {}

  static void setList(int stackIndex, SoState *state, SoNode *node, int32_t count, const T *list) {
    SoReplacedListElement *elt = static_cast<SoReplacedListElement *>(getElement(state, stackIndex, node));
    if (elt != nullptr) elt->setElt(count, list);
  }
  virtual void setElt(int32_t count, const T *list) {
    if (count <= 0 || list == nullptr) {
      numValues = 1;
      values = defaultValue;
    } else {
      numValues = count;
      values = list;
    }
  }

  int32_t numValues;
  const T *values;
  const T *defaultValue;
};

#endif
