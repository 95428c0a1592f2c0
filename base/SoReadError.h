#ifndef GLIMMORA_SOREADERROR_H
#define GLIMMORA_SOREADERROR_H

#include "SoError.h"

class SoInput;

// Errors in scene files, reported with the input's location.
class SoReadError : public SoError {
 public:
  // "Tessarin read error: ", the formatted text, a new line and the
  // location of the input ("\tOccurred at line ...").
  static void post(const SoInput *in, const char *format, ...) SB_PRINTF_FORMAT(2, 3);

  static void setHandlerCallback(SoErrorHandlerCallback *cb, void *data) {
    handlerCB = cb;
    cbData = data;
  }
  static SoErrorHandlerCallback *getHandlerCallback() { return handlerCB; }
  static void *getHandlerData() { return cbData; }

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  static void initClass();

 protected:
  SoErrorHandlerCallback *getHandler(void *&data) const override {
    data = cbData;
    return handlerCB;
  }

 private:
  static SoType classTypeId;
  static SoErrorHandlerCallback *handlerCB;
  static void *cbData;
};

#endif
