/*
 * Keeps the texture function in the traversal state as an integer. The Model values equal the GL
 * constants of the same names, so they need no translation; MODULATE is the start and fallback.
 */
#ifndef GLIMMORA_SOTEXTUREMODELELEMENT_H
#define GLIMMORA_SOTEXTUREMODELELEMENT_H

#include "SoLongElement.h"

// The GL texture function.
class SoTextureModelElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoTextureModelElement)

  enum Model { MODULATE = 0x2100, DECAL = 0x2101, BLEND = 0x0BE2 };

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, int32_t value) {
    SoLongElement::set(classStackIndex, state, node, value);
  }
  static int32_t getDefault() { return MODULATE; }
  static int32_t get(SoState *state) { return SoLongElement::get(classStackIndex, state, getDefault()); }
};

#endif
