/*
 * Gives text size its own typed access to the shared float storage; set and get pass this class's
 * stack index, and get falls back to 10.0.
 */
#ifndef GLIMMORA_SOFONTSIZEELEMENT_H
#define GLIMMORA_SOFONTSIZEELEMENT_H

#include "SoFloatElement.h"

// The size of text.
class SoFontSizeElement : public SoFloatElement {
  SO_ELEMENT_HEADER(SoFontSizeElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, float value) {
    SoFloatElement::set(classStackIndex, state, node, value);
  }
  static float getDefault() { return 10.0f; }
  static float get(SoState *state) { return SoFloatElement::get(classStackIndex, state, getDefault()); }
};

#endif
