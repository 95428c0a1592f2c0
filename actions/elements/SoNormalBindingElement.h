/*
 * Stores the normal binding as a plain int32_t on the state, handing set and get to SoLongElement
 * together with this class's own stack index. A state without the element reads as DEFAULT, the
 * same value that init stores.
 */
#ifndef GLIMMORA_SONORMALBINDINGELEMENT_H
#define GLIMMORA_SONORMALBINDINGELEMENT_H

#include "SoLongElement.h"

// How normals are bound to the parts of shapes.
class SoNormalBindingElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoNormalBindingElement)

  enum Binding {
    DEFAULT = 0,
    NONE = 1,
    OVERALL = 2,
    PER_PART = 3,
    PER_PART_INDEXED = 4,
    PER_FACE = 5,
    PER_FACE_INDEXED = 6,
    PER_VERTEX = 7,
    PER_VERTEX_INDEXED = 8
  };

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, int32_t value) {
    SoLongElement::set(classStackIndex, state, node, value);
  }
  static int32_t getDefault() { return DEFAULT; }
  static int32_t get(SoState *state) { return SoLongElement::get(classStackIndex, state, getDefault()); }
};

#endif
