/*
 * Keeps the wrap mode for s in the traversal state as an integer. The Wrap values equal the GL
 * constants of the same names, so they need no translation; REPEAT is the start and fallback.
 */
#ifndef GLIMMORA_SOTEXTUREWRAPSELEMENT_H
#define GLIMMORA_SOTEXTUREWRAPSELEMENT_H

#include "SoLongElement.h"

// The GL wrap mode of texture coordinate s.
class SoTextureWrapSElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoTextureWrapSElement)

  enum Wrap { REPEAT = 0x2901, CLAMP = 0x2900 };

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, int32_t value) {
    SoLongElement::set(classStackIndex, state, node, value);
  }
  static int32_t getDefault() { return REPEAT; }
  static int32_t get(SoState *state) { return SoLongElement::get(classStackIndex, state, getDefault()); }
};

#endif
