/*
 * Sends the texture environment's blend colour at each set and again on a pop, with no comparison
 * to what GL holds.
 */
#include "SoGLTextureBlendColorElement.h"

#include <GL/gl.h>

#include "SoGLLazyElement.h"

SO_ELEMENT_SOURCE(SoGLTextureBlendColorElement);

void SoGLTextureBlendColorElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLTextureBlendColorElement, SoTextureBlendColorElement);
}

SoGLTextureBlendColorElement::SoGLTextureBlendColorElement() {}

SoGLTextureBlendColorElement::~SoGLTextureBlendColorElement() {}

void SoGLTextureBlendColorElement::init(SoState *state) {
  SoTextureBlendColorElement::init(state);
  if (!initialSendsSuppressed(state)) send();
}

void SoGLTextureBlendColorElement::pop(SoState *state, const SoElement *) {
  // The colour sent next belongs to this uncovered level, so it is captured first.
  capture(state);
  send();
}

void SoGLTextureBlendColorElement::setElt(const SbColor &color) {
  SoTextureBlendColorElement::setElt(color);
  send();
}

void SoGLTextureBlendColorElement::send() const {
  // GL expects four components; alpha is fixed at 1.
  const GLfloat rgba[4] = {value[0], value[1], value[2], 1.0f};
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, rgba);
}
