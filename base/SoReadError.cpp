#include "SoReadError.h"

SoType SoReadError::classTypeId;
SoErrorHandlerCallback *SoReadError::handlerCB = nullptr;
void *SoReadError::cbData = nullptr;

void SoReadError::initClass() {
  handlerCB = defaultHandlerCB;
  cbData = nullptr;
  classTypeId = SoType::createType(SoError::getClassTypeId(), "ReadError");
}
