/*
 * Reports errors, warnings and information from named functions. The three variadic entry points
 * differ only in severity and prefix; postMessage turns their arguments into a temporary record
 * and passes it to this class's own handler.
 */
#include "SoDebugError.h"

SoType SoDebugError::classTypeId;
SoErrorHandlerCallback *SoDebugError::handlerCB = nullptr;
void *SoDebugError::cbData = nullptr;

void SoDebugError::initClass() {
  // A handler installed before this call is replaced by the default one.
  handlerCB = defaultHandlerCB;
  cbData = nullptr;
  // SoError's type must be registered by now, as it is the parent here.
  classTypeId = SoType::createType(SoError::getClassTypeId(), "DebugError");
}

void SoDebugError::postMessage(Severity sev, const char *prefix, const char *methodName, const char *format,
                               va_list args) {
  // Only this text is formatted; a percent sign in methodName stays literal.
  SbString text = formatText(format, args);
  SoDebugError error;
  error.severity = sev;
  error.setDebugString(prefix);
  error.appendToDebugString(methodName);
  error.appendToDebugString("(): ");
  error.appendToDebugString(text.getString());
  error.handleError();
}

void SoDebugError::post(const char *methodName, const char *format, ...) {
  va_list args;
  va_start(args, format);
  postMessage(ERROR, "Tessarin error in ", methodName, format, args);
  va_end(args);
}

void SoDebugError::postWarning(const char *methodName, const char *format, ...) {
  va_list args;
  va_start(args, format);
  postMessage(WARNING, "Tessarin warning in ", methodName, format, args);
  va_end(args);
}

void SoDebugError::postInfo(const char *methodName, const char *format, ...) {
  va_list args;
  va_start(args, format);
  postMessage(INFO, "Tessarin: in ", methodName, format, args);
  va_end(args);
}
