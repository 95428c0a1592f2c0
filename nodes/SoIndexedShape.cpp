/*
 * Tells from the binding in the action's state whether texture coordinates go through indices:
 * true for per-vertex-indexed and for the default binding.
 */
#include "SoIndexedShape.h"

#include "SoAction.h"
#include "SoLongElement.h"
#include "SoTextureCoordinateBindingElement.h"

SbBool SoIndexedShape::areTexCoordsIndexed(SoAction *action) {
  long binding = SoLongElement::get(SoTextureCoordinateBindingElement::classStackIndex,
                                    action->getState());
  return binding == SoTextureCoordinateBindingElement::PER_VERTEX_INDEXED ||
         binding == SoTextureCoordinateBindingElement::DEFAULT;
}
