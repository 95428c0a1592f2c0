#include "SoIndexedShape.h"

#include "SoAction.h"
#include "SoTextureCoordinateBindingElement.h"

SbBool SoIndexedShape::areTexCoordsIndexed(SoAction *action) {
  int32_t binding =
      SoTextureCoordinateBindingElement::get(action->getState());
  return binding == SoTextureCoordinateBindingElement::PER_VERTEX_INDEXED ||
         binding == SoTextureCoordinateBindingElement::DEFAULT;
}
