#ifndef GLIMMORA_SOTEXTURECOORDINATEBINDINGELEMENT_H
#define GLIMMORA_SOTEXTURECOORDINATEBINDINGELEMENT_H

#include "SoLongElement.h"

// How texture coordinates are bound to the vertices of shapes.
class SoTextureCoordinateBindingElement : public SoLongElement {
 public:
  enum Binding { DEFAULT = 0, PER_VERTEX = 2, PER_VERTEX_INDEXED = 3 };

  SoTextureCoordinateBindingElement();
  ~SoTextureCoordinateBindingElement() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  static void *createInstance() { return new SoTextureCoordinateBindingElement; }
  static int classStackIndex;

  static void set(SoState *state, Binding binding) { SoLongElement::set(classStackIndex, state, binding); }
  static Binding get(SoState *state) { return static_cast<Binding>(SoLongElement::get(classStackIndex, state)); }
  static Binding getDefault() { return PER_VERTEX_INDEXED; }

  void init(SoState *state) override;

 private:
  static SoType classTypeId;
};

#endif
