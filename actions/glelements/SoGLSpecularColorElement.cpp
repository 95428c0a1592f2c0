/*
 * Sends specular colours to GL by index and remembers the last index sent, so that repeated
 * requests cost nothing.
 */
#include "SoGLSpecularColorElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLSpecularColorElement);

void SoGLSpecularColorElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLSpecularColorElement, SoSpecularColorElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoGLSpecularColorElement::SoGLSpecularColorElement() {}

SoGLSpecularColorElement::~SoGLSpecularColorElement() {}

void SoGLSpecularColorElement::setElt(int32_t count, const SbColor *colors) {
  SoSpecularColorElement::setElt(count, colors);
  // Index 0 of the new list may be another colour, so the remembered index is dropped.
  indexSent = -1;
}

void SoGLSpecularColorElement::send(int index) {
  if (index == indexSent) return;
  sendColor(get(index));
  indexSent = index;
}

void SoGLSpecularColorElement::sendColor(const SbColor &c) {
  // The colour has three components; GL wants four, so alpha is 1.
  const GLfloat rgba[4] = {c[0], c[1], c[2], 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rgba);
}
