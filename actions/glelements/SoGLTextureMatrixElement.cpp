/*
 * Mirrors each texture matrix operation in GL: the overrides switch to GL_TEXTURE, apply the
 * change, switch back and let the base class update its stored copy. That copy is what pop loads,
 * so GL and the base must receive the same operations. Ending in GL_MODELVIEW matters because
 * SoGLViewingMatrixElement loads its matrix without choosing a mode.
 */
#include "SoGLTextureMatrixElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLTextureMatrixElement);

void SoGLTextureMatrixElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLTextureMatrixElement, SoTextureMatrixElement); }

SoGLTextureMatrixElement::SoGLTextureMatrixElement() {}

SoGLTextureMatrixElement::~SoGLTextureMatrixElement() {}

void SoGLTextureMatrixElement::pop(SoState *, const SoElement *) {
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixf(textureMatrix[0]);
  glMatrixMode(GL_MODELVIEW);
}

void SoGLTextureMatrixElement::makeEltIdentity() {
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  SoTextureMatrixElement::makeEltIdentity();
}

void SoGLTextureMatrixElement::multElt(const SbMatrix &matrix) {
  glMatrixMode(GL_TEXTURE);
  glMultMatrixf(matrix[0]);
  glMatrixMode(GL_MODELVIEW);
  SoTextureMatrixElement::multElt(matrix);
}

void SoGLTextureMatrixElement::translateEltBy(const SbVec3f &t) {
  glMatrixMode(GL_TEXTURE);
  glTranslatef(t[0], t[1], t[2]);
  glMatrixMode(GL_MODELVIEW);
  SoTextureMatrixElement::translateEltBy(t);
}

void SoGLTextureMatrixElement::rotateEltBy(const SbRotation &rotation) {
  SbVec3f axis;
  float radians;
  rotation.getValue(axis, radians);
  glMatrixMode(GL_TEXTURE);
  // GL takes degrees, so the angle is multiplied by 180/pi: 1.5708 radians become about 90.
  glRotatef(static_cast<float>(radians * 57.29577951308232), axis[0], axis[1], axis[2]);
  glMatrixMode(GL_MODELVIEW);
  SoTextureMatrixElement::rotateEltBy(rotation);
}

void SoGLTextureMatrixElement::scaleEltBy(const SbVec3f &s) {
  glMatrixMode(GL_TEXTURE);
  glScalef(s[0], s[1], s[2]);
  glMatrixMode(GL_MODELVIEW);
  SoTextureMatrixElement::scaleEltBy(s);
}
