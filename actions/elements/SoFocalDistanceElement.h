#ifndef GLIMMORA_SOFOCALDISTANCEELEMENT_H
#define GLIMMORA_SOFOCALDISTANCEELEMENT_H

#include "SoFloatElement.h"

// The distance from the camera to the point it looks at.
class SoFocalDistanceElement : public SoFloatElement {
  SO_ELEMENT_HEADER(SoFocalDistanceElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, float value) {
    SoFloatElement::set(classStackIndex, state, node, value);
  }
  static float get(SoState *state) { return SoFloatElement::get(classStackIndex, state, getDefault()); }
  static float getDefault() { return 5.0f; }
};

#endif
