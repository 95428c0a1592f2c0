/*
 * Keeps GL's model-view matrix in step with the model matrix of the state. Each change updates the
 * stored matrix through the base class and then issues the matching GL command; push and pop use
 * GL's own matrix stack, so a pop recomputes nothing. The calls assume that GL is in model-view
 * matrix mode.
 */
#include "SoGLModelMatrixElement.h"

#include <GL/gl.h>

#include "SoViewingMatrixElement.h"

SO_ELEMENT_SOURCE(SoGLModelMatrixElement);

void SoGLModelMatrixElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLModelMatrixElement, SoModelMatrixElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoGLModelMatrixElement::SoGLModelMatrixElement() : state(nullptr) {}

SoGLModelMatrixElement::~SoGLModelMatrixElement() {}

void SoGLModelMatrixElement::init(SoState *s) {
  SoModelMatrixElement::init(s);
  state = s;
}

void SoGLModelMatrixElement::push(SoState *s) {
  SoModelMatrixElement::push(s);
  state = s;
  glPushMatrix();
}

void SoGLModelMatrixElement::pop(SoState *, const SoElement *) { glPopMatrix(); }

void SoGLModelMatrixElement::makeEltIdentity() {
  // GL holds model times view, so an identity model matrix leaves the viewing matrix, not GL's
  // identity.
  glLoadMatrixf(SoViewingMatrixElement::get(state)[0]);
  SoModelMatrixElement::makeEltIdentity();
}

void SoGLModelMatrixElement::setElt(const SbMatrix &matrix) {
  SoModelMatrixElement::setElt(matrix);
  // Vectors are rows here: the model matrix applies first, hence stands on the left.
  SbMatrix mv = matrix * SoViewingMatrixElement::get(state);
  glLoadMatrixf(mv[0]);
}

void SoGLModelMatrixElement::multElt(const SbMatrix &matrix) {
  SoModelMatrixElement::multElt(matrix);
  // GL applies the new matrix to vertices before what it already holds, so the viewing part stays
  // last.
  glMultMatrixf(matrix[0]);
}

void SoGLModelMatrixElement::translateEltBy(const SbVec3f &t) {
  SoModelMatrixElement::translateEltBy(t);
  sendTranslation(t);
}

void SoGLModelMatrixElement::rotateEltBy(const SbRotation &rotation) {
  SoModelMatrixElement::rotateEltBy(rotation);
  sendRotation(rotation);
}

void SoGLModelMatrixElement::scaleEltBy(const SbVec3f &s) {
  SoModelMatrixElement::scaleEltBy(s);
  sendScale(s);
}

void SoGLModelMatrixElement::sendTranslation(const SbVec3f &t) { glTranslatef(t[0], t[1], t[2]); }

void SoGLModelMatrixElement::sendRotation(const SbRotation &rotation) {
  SbVec3f axis;
  float radians;
  rotation.getValue(axis, radians);
  // GL takes degrees: 1.5708 radians becomes about 90.
  glRotatef(static_cast<float>(radians * 57.29577951308232), axis[0], axis[1], axis[2]);
}

void SoGLModelMatrixElement::sendScale(const SbVec3f &s) { glScalef(s[0], s[1], s[2]); }
