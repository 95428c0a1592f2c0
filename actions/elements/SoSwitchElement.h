/*
 * Keeps one child index in the traversal state. The set and get here add this class's stack index
 * to the shared SoLongElement code, with -1 as fallback.
 */
#ifndef GLIMMORA_SOSWITCHELEMENT_H
#define GLIMMORA_SOSWITCHELEMENT_H

#include "SoLongElement.h"

// The child a switch traverses (-1: none).
class SoSwitchElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoSwitchElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, int32_t value) {
    SoLongElement::set(classStackIndex, state, node, value);
  }
  static int32_t getDefault() { return -1; }
  static int32_t get(SoState *state) { return SoLongElement::get(classStackIndex, state, getDefault()); }
};

#endif
