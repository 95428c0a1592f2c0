#ifndef GLIMMORA_SODEBUGERROR_H
#define GLIMMORA_SODEBUGERROR_H

#include "SoError.h"

// Programming errors, warnings and information from a named function.
class SoDebugError : public SoError {
 public:
  enum Severity { ERROR = 0, WARNING = 1, INFO = 2 };

  static void setHandlerCallback(SoErrorHandlerCallback *cb, void *data) {
    handlerCB = cb;
    cbData = data;
  }
  static SoErrorHandlerCallback *getHandlerCallback() { return handlerCB; }
  static void *getHandlerData() { return cbData; }

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  Severity getSeverity() const { return severity; }

  // "Tessarin error in <function>(): " and the formatted text.
  static void post(const char *methodName, const char *format, ...) SB_PRINTF_FORMAT(2, 3);
  // "Tessarin warning in <function>(): " and the formatted text.
  static void postWarning(const char *methodName, const char *format, ...) SB_PRINTF_FORMAT(2, 3);
  // "Tessarin: in <function>(): " and the formatted text.
  static void postInfo(const char *methodName, const char *format, ...) SB_PRINTF_FORMAT(2, 3);

  static void initClass();

 protected:
  SoErrorHandlerCallback *getHandler(void *&data) const override {
    data = cbData;
    return handlerCB;
  }

 private:
  static void postMessage(Severity sev, const char *prefix, const char *methodName, const char *format, va_list args);

  static SoType classTypeId;
  static SoErrorHandlerCallback *handlerCB;
  static void *cbData;

  Severity severity = ERROR;
};

#endif
