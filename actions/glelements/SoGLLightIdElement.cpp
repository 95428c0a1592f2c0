/*
 * Hands out GL lights in rising order, with the number of the highest one held on the state stack.
 * increment switches on the next light, and pop switches off those above the number of the
 * uncovered level. After a pop, the same GL lights can be handed out again.
 */
#include "SoGLLightIdElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLLightIdElement);
int32_t SoGLLightIdElement::maxGLSources = -1;

void SoGLLightIdElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLLightIdElement, SoLongElement); }

SoGLLightIdElement::SoGLLightIdElement() {}

SoGLLightIdElement::~SoGLLightIdElement() {}

// Starting at -1 makes the first increment give light 0.
void SoGLLightIdElement::init(SoState *) { data = -1; }

int32_t SoGLLightIdElement::getMaxGLSources() {
  if (maxGLSources < 0) {
    GLint n = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &n);
    maxGLSources = n;
  }
  return maxGLSources;
}

int32_t SoGLLightIdElement::increment(SoState *state, SoNode *node) {
  SoGLLightIdElement *elt = static_cast<SoGLLightIdElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return -1;
  // The count goes on past the limit: with 8 lights, the ninth call sets data to 8 and returns -1
  // with no light enabled.
  elt->data++;
  if (elt->data >= getMaxGLSources()) return -1;
  glEnable(static_cast<GLenum>(GL_LIGHT0 + elt->data));
  return elt->data;
}

void SoGLLightIdElement::pop(SoState *state, const SoElement *prevTopElement) {
  capture(state);
  const SoGLLightIdElement *popped = static_cast<const SoGLLightIdElement *>(prevTopElement);
  if (popped == nullptr) return;
  // With 4 popped and 1 uncovered, lights 4, 3 and 2 go off; numbers past GL's limit were not
  // enabled and are skipped.
  for (int32_t light = popped->data; light > data; light--)
    if (light < getMaxGLSources()) glDisable(static_cast<GLenum>(GL_LIGHT0 + light));
}
