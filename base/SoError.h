#ifndef GLIMMORA_SOERROR_H
#define GLIMMORA_SOERROR_H

#include <cstdarg>

#include "SbBasic.h"
#include "SbString.h"
#include "SoType.h"

class SoBase;
class SoError;
class SoNode;

// Handler of one error class: the error record and the handler's data.
typedef void SoErrorHandlerCallback(const SoError *error, void *data);

// Errors are posted, never thrown: a post builds a temporary record with
// the message text and hands it to the handler of the record's class. The
// default handler prints the text on standard error.
class SoError {
 public:
  virtual ~SoError() {}

  // Replaces this class's handler; NULL silences the class.
  static void setHandlerCallback(SoErrorHandlerCallback *cb, void *data) {
    handlerCB = cb;
    cbData = data;
  }
  static SoErrorHandlerCallback *getHandlerCallback() { return handlerCB; }
  static void *getHandlerData() { return cbData; }

  // The complete message text (handlers copy what they keep).
  const SbString &getDebugString() const { return debugString; }

  static SoType getClassTypeId() { return classTypeId; }
  virtual SoType getTypeId() const { return classTypeId; }
  SbBool isOfType(SoType type) const { return getTypeId().isDerivedFrom(type); }

  // "Tessarin error: " and the formatted text.
  static void post(const char *format, ...) SB_PRINTF_FORMAT(1, 2);

  // Text naming an object inside messages: "node named \"x\" at address p".
  static SbString getString(const SoNode *node);

  // Registers the four error classes; called by SoDB::init.
  static void initClasses();
  static void initClass();

  // Prints the message and a new line on standard error.
  static void defaultHandlerCB(const SoError *error, void *data);

 protected:
  // The handler of the record's class and its data.
  virtual SoErrorHandlerCallback *getHandler(void *&data) const {
    data = cbData;
    return handlerCB;
  }

  void setDebugString(const char *string) { debugString = string; }
  void appendToDebugString(const char *string) { debugString += string; }

  // Calls the class's handler; before the classes are registered every
  // error goes to the default handler.
  void handleError();

  static SbString getBaseString(const SoBase *base, const char *what);

  // Formats into a text of at most 9999 characters.
  static SbString formatText(const char *format, va_list args);

 private:
  static SoType classTypeId;
  static SoErrorHandlerCallback *handlerCB;
  static void *cbData;
  static SbBool wasInitted;

  SbString debugString;
};

#endif
