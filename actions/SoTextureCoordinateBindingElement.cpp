/*
 * Registers the element type and its stack index, and starts each instance with the default
 * binding. initClass must run before an instance is made, because the constructor copies both
 * class values.
 */
#include "SoTextureCoordinateBindingElement.h"

SoType SoTextureCoordinateBindingElement::classTypeId;
int SoTextureCoordinateBindingElement::classStackIndex = -1;

void SoTextureCoordinateBindingElement::initClass() {
  classTypeId = SoType::createType(SoLongElement::getClassTypeId(),
                                   "SoTextureCoordinateBindingElement", createInstance,
                                   static_cast<short>(createUniqueId()));
  // Needs the type created just above.
  classStackIndex = createStackIndex(classTypeId);
}

SoTextureCoordinateBindingElement::SoTextureCoordinateBindingElement() {
  setTypeId(classTypeId);
  setStackIndex(classStackIndex);
}

SoTextureCoordinateBindingElement::~SoTextureCoordinateBindingElement() {}

void SoTextureCoordinateBindingElement::init(SoState *) { data = getDefault(); }
