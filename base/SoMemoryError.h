/*
 * Gives memory errors a handler and datum of their own, kept in static members and handed out
 * through the getHandler() override. initClass() installs the default handler, so one set before
 * it is replaced.
 */
#ifndef GLIMMORA_SOMEMORYERROR_H
#define GLIMMORA_SOMEMORYERROR_H

#include "SoError.h"

// Failed allocations.
class SoMemoryError : public SoError {
 public:
  static void setHandlerCallback(SoErrorHandlerCallback *cb, void *data) {
    handlerCB = cb;
    cbData = data;
  }
  static SoErrorHandlerCallback *getHandlerCallback() { return handlerCB; }
  static void *getHandlerData() { return cbData; }

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  // "Tessarin memory error: couldn't allocate " and what (not formatted).
  static void post(const char *whatWasAllocated);

  static void initClass();

 protected:
  // Returns the callback and, through data, the datum that belongs with it.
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
