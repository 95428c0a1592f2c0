#include "SoSeparator.h"

SoType SoSeparator::classTypeId;

void SoSeparator::initClass() {
  classTypeId = SoType::createType(SoGroup::getClassTypeId(), "Separator", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
}

SoSeparator::SoSeparator() {}

SoSeparator::SoSeparator(int nChildren) : SoGroup(nChildren) {}

SoSeparator::~SoSeparator() {}
