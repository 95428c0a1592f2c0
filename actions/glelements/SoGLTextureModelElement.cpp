/*
 * Passes the stored texture function to GL as the texture environment mode. The number goes to
 * glTexEnvi unchanged, so it must be a GL mode value.
 */
#include "SoGLTextureModelElement.h"

#include <GL/gl.h>

#include "SoGLLazyElement.h"

SO_ELEMENT_SOURCE(SoGLTextureModelElement);

void SoGLTextureModelElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLTextureModelElement, SoTextureModelElement); }

SoGLTextureModelElement::SoGLTextureModelElement() {}

SoGLTextureModelElement::~SoGLTextureModelElement() {}

void SoGLTextureModelElement::init(SoState *state) {
  SoTextureModelElement::init(state);
  if (!initialSendsSuppressed(state)) send();
}

void SoGLTextureModelElement::pop(SoState *state, const SoElement *) {
  capture(state);
  send();
}

void SoGLTextureModelElement::setElt(int32_t value) {
  // Stored first, because send reads data.
  SoTextureModelElement::setElt(value);
  send();
}

void SoGLTextureModelElement::send() const { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, data); }
