/*
 * Holds the crease angle as a float; set and get pass this class's stack index to the shared
 * SoFloatElement code.
 */
#ifndef GLIMMORA_SOCREASEANGLEELEMENT_H
#define GLIMMORA_SOCREASEANGLEELEMENT_H

#include "SoFloatElement.h"

// The angle in radians below which generated normals are smoothed.
class SoCreaseAngleElement : public SoFloatElement {
  SO_ELEMENT_HEADER(SoCreaseAngleElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, float value) {
    SoFloatElement::set(classStackIndex, state, node, value);
  }
  // init starts from this value, and get passes it on as the default.
  static float getDefault() { return 0.5f; }
  static float get(SoState *state) { return SoFloatElement::get(classStackIndex, state, getDefault()); }
};

#endif
