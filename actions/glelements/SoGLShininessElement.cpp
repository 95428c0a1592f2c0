#include "SoGLShininessElement.h"

#include "SoCacheElement.h"
#include "SoState.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLShininessElement);

void SoGLShininessElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLShininessElement, SoShininessElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoGLShininessElement::SoGLShininessElement() : pushedState(nullptr), sent(FALSE) {}

SoGLShininessElement::~SoGLShininessElement() {}

void SoGLShininessElement::init(SoState *state) {
  pushedState = nullptr;
  sent = FALSE;
  SoGLListSendElement<SoShininessElement>::init(state);
}

void SoGLShininessElement::push(SoState *state) {
  SoGLListSendElement<SoShininessElement>::push(state);
  sent = FALSE;
  pushedState = state;
}

void SoGLShininessElement::pop(SoState *state, const SoElement *prevTopElement) {
  // A level that sent its own shininess leaves GL holding it; so does a
  // render cache that recorded one (it makes this pop again, with no
  // level, after its list ran).
  const SoGLShininessElement *popped = static_cast<const SoGLShininessElement *>(prevTopElement);
  if (popped == nullptr || popped->sent) {
    indexSent = -1;
    sent = TRUE;
    if (popped != nullptr) SoCacheElement::addViolatorElement(state, this);
  }
  pushedState = nullptr;
}

void SoGLShininessElement::sendOver(SoState *state, float shininess) {
  const SoGLShininessElement *top = static_cast<const SoGLShininessElement *>(state->getConstElement(classStackIndex));
  // (Nothing while GL still holds the one value in force: send's rule.)
  if (top == nullptr || holdsOnly(top, shininess)) return;
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, static_cast<float>(shininess * 128.0));
  SoGLShininessElement *below = const_cast<SoGLShininessElement *>(top);
  below->indexSent = -1;
  below->sent = TRUE;
}

void SoGLShininessElement::setElt(int32_t count, const float *list) {
  SoShininessElement::setElt(count, list);
  indexSent = -1;
}

void SoGLShininessElement::send(int index) {
  if (pushedState != nullptr && numValues == 1) {
    const SoGLShininessElement *below = static_cast<const SoGLShininessElement *>(getNextInStack());
    // Only while GL still holds the value of the level above.
    if (holdsOnly(below, values[0])) {
      if (pushedState->isCacheOpen()) below->captureThis(pushedState);
      return;
    }
  }
  if (index == indexSent) return;
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, static_cast<float>(values[index] * 128.0));
  indexSent = index;
  sent = TRUE;
  pushedState = nullptr;
}

bool SoGLShininessElement::holdsOnly(const SoGLShininessElement *elt, float value) {
  return elt != nullptr && elt->numValues == 1 && elt->values[0] == value && elt->indexSent == 0;
}
