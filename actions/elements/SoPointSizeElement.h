/*
 * Stores the point size on the state through SoFloatElement's set and get, under this class's
 * stack index. A state without the element reads as 0.
 */
#ifndef GLIMMORA_SOPOINTSIZEELEMENT_H
#define GLIMMORA_SOPOINTSIZEELEMENT_H

#include "SoFloatElement.h"

// The size of points in points (0: GL's default).
class SoPointSizeElement : public SoFloatElement {
  SO_ELEMENT_HEADER(SoPointSizeElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, float value) {
    SoFloatElement::set(classStackIndex, state, node, value);
  }
  static float getDefault() { return 0.0f; }
  static float get(SoState *state) { return SoFloatElement::get(classStackIndex, state, getDefault()); }
};

#endif
