/*
 * Turns a format and its arguments into a message record and delivers it through the virtual
 * getHandler, so a derived record reaches its own class's handler. wasInitted decides what a null
 * handler means: standard error before registration, silence afterwards.
 */
#include "SoError.h"

#include <cstdio>

#include "SoBase.h"
#include "SoDebugError.h"
#include "SoMemoryError.h"
#include "SoNode.h"
#include "SoReadError.h"

SoType SoError::classTypeId;
SoErrorHandlerCallback *SoError::handlerCB = nullptr;
void *SoError::cbData = nullptr;
SbBool SoError::wasInitted = FALSE;

namespace {
// A formatted message holds at most this many characters with its terminator.
const int MESSAGE_BUFFER_SIZE = 10000;
}  // namespace

void SoError::initClass() {
  handlerCB = defaultHandlerCB;
  cbData = nullptr;
  classTypeId = SoType::createType(SoType::badType(), "Error");
  wasInitted = TRUE;
}

void SoError::initClasses() {
  // The base goes first because SoDebugError passes its type as the parent.
  SoError::initClass();
  SoDebugError::initClass();
  SoMemoryError::initClass();
  SoReadError::initClass();
}

SbString SoError::formatText(const char *format, va_list args) {
  char buf[MESSAGE_BUFFER_SIZE];
  int n = vsnprintf(buf, sizeof buf, format, args);
  // A text of 10000 or more characters is cut to 9999 and the terminator. A negative result means
  // formatting failed and the buffer cannot be relied on, so the message becomes empty.
  if (n < 0) buf[0] = '\0';
  return SbString(buf);
}

void SoError::post(const char *format, ...) {
  va_list args;
  va_start(args, format);
  SbString text = formatText(format, args);
  va_end(args);

  SoError error;
  error.setDebugString("Tessarin error: ");
  error.appendToDebugString(text.getString());
  error.handleError();
}

void SoError::handleError() {
  void *data;
  SoErrorHandlerCallback *cb = getHandler(data);
  if (cb != nullptr)
    cb(this, data);
  else if (!wasInitted)
    defaultHandlerCB(this, nullptr);
}

void SoError::defaultHandlerCB(const SoError *error, void *) {
  fprintf(stderr, "%s\n", error->getDebugString().getString());
}

SbString SoError::getBaseString(const SoBase *base, const char *what) {
  SbString str(what);
  SbName name = base->getName();
  // base must not be null. An unnamed object gives just the kind and the address, as in "node at
  // address p".
  if (name.getLength() > 0) {
    str += " named \"";
    str += name.getString();
    str += "\"";
  }
  char addr[64];
  snprintf(addr, sizeof addr, " at address %p", static_cast<const void *>(base));
  str += addr;
  return str;
}

SbString SoError::getString(const SoNode *node) { return getBaseString(node, "node"); }
