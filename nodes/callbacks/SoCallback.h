#ifndef GLIMMORA_SOCALLBACK_H
#define GLIMMORA_SOCALLBACK_H

#include "SoSubNode.h"

typedef void SoCallbackCB(void *userData, SoAction *action);

// Calls one application function for every action that reaches it; the
// function tells the actions apart by their type.
class SoCallback : public SoNode {
  SO_NODE_HEADER(SoCallback);

 public:
  SoCallback();

  void setCallback(SoCallbackCB *func, void *localData = nullptr) {
    callbackFunc = func;
    callbackData = localData;
  }

  // A copy carries the function and its data.
  SoNode *copy(SbBool copyConnections = FALSE) const override;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void pick(SoPickAction *action) override;
  void search(SoSearchAction *action) override;
  void write(SoWriteAction *action) override;

 protected:
  ~SoCallback() override;

 private:
  SoCallbackCB *callbackFunc = nullptr;
  void *callbackData = nullptr;
};

#endif
