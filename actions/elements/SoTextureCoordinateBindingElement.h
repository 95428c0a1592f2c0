/*
 * Keeps the texture coordinate binding in the traversal state as a plain integer. The set and get
 * here add this class's stack index to the SoLongElement code, and DEFAULT is both starting value
 * and fallback.
 */
#ifndef GLIMMORA_SOTEXTURECOORDINATEBINDINGELEMENT_H
#define GLIMMORA_SOTEXTURECOORDINATEBINDINGELEMENT_H

#include "SoLongElement.h"

// How texture coordinates are bound to the vertices of shapes.
class SoTextureCoordinateBindingElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoTextureCoordinateBindingElement)

  enum Binding { DEFAULT = 0, PER_VERTEX = 2, PER_VERTEX_INDEXED = 3 };

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, int32_t value) {
    SoLongElement::set(classStackIndex, state, node, value);
  }
  static int32_t getDefault() { return DEFAULT; }
  static int32_t get(SoState *state) { return SoLongElement::get(classStackIndex, state, getDefault()); }
};

#endif
