/*
 * Hands the actions that reach the node to one function set by the application. The per-action
 * methods all lead to doAction, which passes on the stored data pointer and the action.
 */
#include "SoCallback.h"

#include "SoCallbackAction.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoHandleEventAction.h"
#include "SoPickAction.h"
#include "SoSearchAction.h"
#include "SoWriteAction.h"

SO_NODE_SOURCE(SoCallback);

void SoCallback::initClass() { SO_NODE_INIT_CLASS(SoCallback, SoNode, "Callback"); }

SoCallback::SoCallback() {
  SO_NODE_CONSTRUCTOR(SoCallback);
  isBuiltIn = TRUE;
}

SoCallback::~SoCallback() {}

SoNode *SoCallback::copy(SbBool copyConnections) const {
  // The function and its data are not fields, so they are set on the copy by hand. Both nodes then
  // share the same data pointer.
  SoCallback *node = static_cast<SoCallback *>(SoNode::copy(copyConnections));
  if (node != nullptr) node->setCallback(callbackFunc, callbackData);
  return node;
}

void SoCallback::doAction(SoAction *action) {
  // A node without a function ignores the action.
  if (callbackFunc != nullptr) callbackFunc(callbackData, action);
}

void SoCallback::callback(SoCallbackAction *action) { doAction(action); }
void SoCallback::GLRender(SoGLRenderAction *action) { doAction(action); }
void SoCallback::getBoundingBox(SoGetBoundingBoxAction *action) { doAction(action); }
void SoCallback::getMatrix(SoGetMatrixAction *action) { doAction(action); }
void SoCallback::handleEvent(SoHandleEventAction *action) { doAction(action); }
void SoCallback::pick(SoPickAction *action) { doAction(action); }

// The function runs first, then the base class does its normal search, so the node itself can
// still be found.
void SoCallback::search(SoSearchAction *action) {
  doAction(action);
  SoNode::search(action);
}

// As with search, the base class still writes the node after the function has run.
void SoCallback::write(SoWriteAction *action) {
  doAction(action);
  SoNode::write(action);
}
