/*
 * Stores the pick style as an int32_t on the state through SoLongElement's set and get, under this
 * class's stack index. A state without the element reads as SHAPE.
 */
#ifndef GLIMMORA_SOPICKSTYLEELEMENT_H
#define GLIMMORA_SOPICKSTYLEELEMENT_H

#include "SoLongElement.h"

// How shapes are picked.
class SoPickStyleElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoPickStyleElement)

  enum Style { SHAPE = 0, BOUNDING_BOX = 1, UNPICKABLE = 2 };

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, int32_t value) {
    SoLongElement::set(classStackIndex, state, node, value);
  }
  static int32_t getDefault() { return SHAPE; }
  static int32_t get(SoState *state) { return SoLongElement::get(classStackIndex, state, getDefault()); }
};

#endif
