#include "SoMemoryError.h"

#include "SoReadBudget.h"

SoType SoMemoryError::classTypeId;
SoErrorHandlerCallback *SoMemoryError::handlerCB = nullptr;
void *SoMemoryError::cbData = nullptr;

void SoMemoryError::initClass() {
  handlerCB = defaultHandlerCB;
  cbData = nullptr;
  classTypeId = SoType::createType(SoError::getClassTypeId(), "MemoryError");
}

void SoMemoryError::post(const char *whatWasAllocated) {
  // A read under way ends here: what it made so far is released.
  SoReadBudget::noteOutOfMemory();
  SoMemoryError error;
  error.setDebugString("Tessarin memory error: couldn't allocate ");
  error.appendToDebugString(whatWasAllocated);
  error.handleError();
}
