/*
 * Holds the complexity type as an integer; set and get pass this class's stack index to the shared
 * SoLongElement code.
 */
#ifndef GLIMMORA_SOCOMPLEXITYTYPEELEMENT_H
#define GLIMMORA_SOCOMPLEXITYTYPEELEMENT_H

#include "SoLongElement.h"

// How the complexity is interpreted.
class SoComplexityTypeElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoComplexityTypeElement)

  enum Type { OBJECT_SPACE = 0, SCREEN_SPACE = 1, BOUNDING_BOX = 2 };

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, int32_t value) {
    SoLongElement::set(classStackIndex, state, node, value);
  }
  // Serves both as the starting value in init and as the default that get passes on.
  static int32_t getDefault() { return OBJECT_SPACE; }
  static int32_t get(SoState *state) { return SoLongElement::get(classStackIndex, state, getDefault()); }
};

#endif
