/*
 * Gives line width typed access to the shared float storage; set does no range check, and get
 * returns 0.0 when the state lacks the element.
 */
#ifndef GLIMMORA_SOLINEWIDTHELEMENT_H
#define GLIMMORA_SOLINEWIDTHELEMENT_H

#include "SoFloatElement.h"

// The width of lines in points (0: GL's default).
class SoLineWidthElement : public SoFloatElement {
  SO_ELEMENT_HEADER(SoLineWidthElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, float value) {
    SoFloatElement::set(classStackIndex, state, node, value);
  }
  static float getDefault() { return 0.0f; }
  static float get(SoState *state) { return SoFloatElement::get(classStackIndex, state, getDefault()); }
};

#endif
