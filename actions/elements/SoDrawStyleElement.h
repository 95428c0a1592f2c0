/*
 * Holds the draw style as an integer; set and get pass this class's stack index to the shared
 * SoLongElement code.
 */
#ifndef GLIMMORA_SODRAWSTYLEELEMENT_H
#define GLIMMORA_SODRAWSTYLEELEMENT_H

#include "SoLongElement.h"

// How shapes are drawn.
class SoDrawStyleElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoDrawStyleElement)

  enum Style { FILLED = 0, LINES = 1, POINTS = 2, INVISIBLE = 3 };

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, int32_t value) {
    SoLongElement::set(classStackIndex, state, node, value);
  }
  // init starts from this value, and get passes it on as the default.
  static int32_t getDefault() { return FILLED; }
  static int32_t get(SoState *state) { return SoLongElement::get(classStackIndex, state, getDefault()); }
};

#endif
