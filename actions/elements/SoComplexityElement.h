#ifndef GLIMMORA_SOCOMPLEXITYELEMENT_H
#define GLIMMORA_SOCOMPLEXITYELEMENT_H

#include "SoFloatElement.h"

// How finely shapes are subdivided, 0..1.
class SoComplexityElement : public SoFloatElement {
  SO_ELEMENT_HEADER(SoComplexityElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, float value) {
    SoFloatElement::set(classStackIndex, state, node, value);
  }
  static float getDefault() { return 0.5f; }
  static float get(SoState *state) { return SoFloatElement::get(classStackIndex, state, getDefault()); }
};

#endif
