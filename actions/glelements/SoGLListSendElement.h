#ifndef GLIMMORA_SOGLLISTSENDELEMENT_H
#define GLIMMORA_SOGLLISTSENDELEMENT_H

#include <cstdint>

#include "SoGLLazyElement.h"

// What the GL list elements share: the index of the value they sent last
// (-1 when GL may hold anything), forgotten at push, pop, set and reset.
// A recorded copy matches when the node ids are equal and either it had
// sent nothing or both sent the same index.
template <class Base>
class SoGLListSendElement : public Base {
 public:
  void init(SoState *state) override {
    Base::init(state);
    indexSent = -1;
    if (!initialSendsSuppressed(state)) sendDefault();
  }
  void push(SoState *state) override {
    Base::push(state);
    indexSent = -1;
  }
  void pop(SoState *, const SoElement *) override { indexSent = -1; }
  void reset() { indexSent = -1; }
  SbBool matches(const SoElement *elt) const override {
    const SoGLListSendElement *other = static_cast<const SoGLListSendElement *>(elt);
    return this->nodeId == other->nodeId && (indexSent == -1 || indexSent == other->indexSent);
  }
  SoElement *copyMatchInfo() const override {
    SoGLListSendElement *result = static_cast<SoGLListSendElement *>(this->getTypeId().createInstance());
    if (result != nullptr) {
      result->nodeId = this->nodeId;
      result->indexSent = indexSent;
    }
    return result;
  }

 protected:
  template <typename... A>
  explicit SoGLListSendElement(A... args) : Base(args...), indexSent(-1) {}
  // Sends value 0 when the state is built.
  virtual void sendDefault() = 0;

  int32_t indexSent;
};

#endif
