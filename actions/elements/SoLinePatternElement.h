/*
 * Gives the line pattern typed access to the shared integer storage; set passes the value on
 * unmasked, so keeping it within 16 bits is up to the caller.
 */
#ifndef GLIMMORA_SOLINEPATTERNELEMENT_H
#define GLIMMORA_SOLINEPATTERNELEMENT_H

#include "SoLongElement.h"

// The 16-bit pattern of lines (0xFFFF: solid).
class SoLinePatternElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoLinePatternElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, int32_t value) {
    SoLongElement::set(classStackIndex, state, node, value);
  }
  static int32_t getDefault() { return 0xFFFF; }
  static int32_t get(SoState *state) { return SoLongElement::get(classStackIndex, state, getDefault()); }
};

#endif
