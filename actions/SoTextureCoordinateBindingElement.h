/*
 * Stores the texture coordinate binding as a long through SoLongElement, under this class's own
 * stack index, and casts it back to the enum on reading.
 */
#ifndef GLIMMORA_SOTEXTURECOORDINATEBINDINGELEMENT_H
#define GLIMMORA_SOTEXTURECOORDINATEBINDINGELEMENT_H

#include "SoLongElement.h"

// How texture coordinates are bound to the vertices of shapes.
class SoTextureCoordinateBindingElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoTextureCoordinateBindingElement)

  enum Binding { DEFAULT = 0, PER_VERTEX = 2, PER_VERTEX_INDEXED = 3 };

  static void set(SoState *state, SoNode *node, Binding binding) {
    SoLongElement::set(classStackIndex, state, node, binding);
  }
  static void set(SoState *state, Binding binding) { set(state, nullptr, binding); }
  static Binding get(SoState *state) {
    return static_cast<Binding>(SoLongElement::get(classStackIndex, state, getDefault()));
  }
  // init stores this value and get passes it on, so both use one default.
  static Binding getDefault() { return PER_VERTEX_INDEXED; }

  void init(SoState *state) override;
};

#endif
