#ifndef GLIMMORA_SOUNITSELEMENT_H
#define GLIMMORA_SOUNITSELEMENT_H

#include "SoLongElement.h"

// The units of lengths (a units code of the units node; 0 is metres).
class SoUnitsElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoUnitsElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, int32_t value) {
    SoLongElement::set(classStackIndex, state, node, value);
  }
  static int32_t get(SoState *state) { return SoLongElement::get(classStackIndex, state, getDefault()); }
  static int32_t getDefault() { return 0; }
};

#endif
