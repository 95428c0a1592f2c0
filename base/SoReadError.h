#ifndef GLIMMORA_SOREADERROR_H
#define GLIMMORA_SOREADERROR_H

#include "SoError.h"

// Errors in scene files. Posting one needs the scene reader, which adds its
// post operation with the input's location.
class SoReadError : public SoError {
 public:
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
