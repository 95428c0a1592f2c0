#ifndef GLIMMORA_SOGLLAZYELEMENT_H
#define GLIMMORA_SOGLLAZYELEMENT_H

#include "SoGLRenderAction.h"
#include "SoState.h"
#include "SoSubElement.h"

// Whether the state's action is a render action built to leave GL as the
// last render left it (the GL elements then send nothing at init).
inline SbBool initialSendsSuppressed(SoState *state) {
  SoAction *action = (state != nullptr) ? state->getAction() : nullptr;
  return action != nullptr && action->isOfType(SoGLRenderAction::getClassTypeId()) &&
         static_cast<SoGLRenderAction *>(action)->getSuppressInitialSends();
}

// The lazy-send protocol of the GL elements holding one number: a set
// sends only a value that differs from the current one; a pop sends when
// the uncovered value differs from the popped one. When a set is skipped
// because GL holds the value of the level below, an open cache records
// that level's element.
template <class Base, typename T>
class SoGLLazyElement : public Base {
 public:
  void init(SoState *state) override {
    Base::init(state);
    pushedState = nullptr;
    if (sendsAtInit() && !initialSendsSuppressed(state)) send();
  }
  void push(SoState *state) override {
    Base::push(state);
    pushedState = state;
  }
  void pop(SoState *state, const SoElement *prevTopElement) override {
    this->capture(state);
    pushedState = nullptr;
    const SoGLLazyElement *popped = static_cast<const SoGLLazyElement *>(prevTopElement);
    if (popped == nullptr || popped->data != this->data) send();
  }

 protected:
  SoGLLazyElement() : pushedState(nullptr) {}
  void setElt(T value) override {
    if (value != this->data) {
      this->data = value;
      send();
      pushedState = nullptr;
    } else if (pushedState != nullptr && pushedState->isCacheOpen()) {
      this->getNextInStack()->captureThis(pushedState);
    }
  }
  virtual void send() = 0;
  virtual SbBool sendsAtInit() const { return TRUE; }

  SoState *pushedState;
};

#endif
