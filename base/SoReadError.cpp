/*
 * Builds a read error's text from a printf-style message and the input's position, then hands it
 * to handleError. initClass must run after the parent class has its type, and it replaces a
 * handler set earlier.
 */
#include "SoReadError.h"

#include "SoInput.h"

SoType SoReadError::classTypeId;
SoErrorHandlerCallback *SoReadError::handlerCB = nullptr;
void *SoReadError::cbData = nullptr;

void SoReadError::initClass() {
  handlerCB = defaultHandlerCB;
  cbData = nullptr;
  classTypeId = SoType::createType(SoError::getClassTypeId(), "ReadError");
}

void SoReadError::post(const SoInput *in, const char *format, ...) {
  va_list args;
  va_start(args, format);
  SbString text = formatText(format, args);
  va_end(args);

  SoReadError error;
  error.setDebugString("Tessarin read error: ");
  error.appendToDebugString(text.getString());
  error.appendToDebugString("\n");
  // A null input leaves the location out.
  if (in != nullptr) {
    SbString location;
    in->getLocationString(location);
    error.appendToDebugString(location.getString());
  }
  error.handleError();
}
