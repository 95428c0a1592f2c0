/*
 * Registers the abstract single-value type below SoField, so SoField's own type has to exist
 * first; a repeated initClass changes nothing.
 */
#include "SoSField.h"

SoType SoSField::classTypeId;

void SoSField::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoField::getClassTypeId(), "SField", createInstance);
}

SoSField::~SoSField() {}
