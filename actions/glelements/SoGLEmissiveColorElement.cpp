/*
 * Sends the emissive colour at an index to GL for front and back faces, unless that index was the
 * last one sent.
 */
#include "SoGLEmissiveColorElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLEmissiveColorElement);

void SoGLEmissiveColorElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLEmissiveColorElement, SoEmissiveColorElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoGLEmissiveColorElement::SoGLEmissiveColorElement() {}

SoGLEmissiveColorElement::~SoGLEmissiveColorElement() {}

void SoGLEmissiveColorElement::setElt(int32_t count, const SbColor *colors) {
  SoEmissiveColorElement::setElt(count, colors);
  // Forgets the last index because the list behind it has changed.
  indexSent = -1;
}

void SoGLEmissiveColorElement::send(int index) {
  if (index == indexSent) return;
  sendColor(get(index));
  indexSent = index;
}

void SoGLEmissiveColorElement::sendColor(const SbColor &c) {
  // GL takes the alpha of a lit vertex from the diffuse material, so this 1 does not affect
  // blending.
  const GLfloat rgba[4] = {c[0], c[1], c[2], 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, rgba);
}
