/*
 * Sends the ambient colour at an index to GL for both faces, and skips the call when that index
 * was the last one sent.
 */
#include "SoGLAmbientColorElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLAmbientColorElement);

void SoGLAmbientColorElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLAmbientColorElement, SoAmbientColorElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoGLAmbientColorElement::SoGLAmbientColorElement() {}

SoGLAmbientColorElement::~SoGLAmbientColorElement() {}

void SoGLAmbientColorElement::setElt(int32_t count, const SbColor *colors) {
  SoAmbientColorElement::setElt(count, colors);
  // The same index may now mean another colour, so the next send must reach GL.
  indexSent = -1;
}

void SoGLAmbientColorElement::send(int index) {
  if (index == indexSent) return;
  sendColor(get(index));
  indexSent = index;
}

void SoGLAmbientColorElement::sendColor(const SbColor &c) {
  const GLfloat rgba[4] = {c[0], c[1], c[2], 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
}
