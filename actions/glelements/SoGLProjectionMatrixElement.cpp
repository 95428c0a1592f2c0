/*
 * Loads the projection matrix into GL whenever it is set, and loads the uncovered level's matrix
 * again on a pop. GL's projection stack is not used.
 */
#include "SoGLProjectionMatrixElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLProjectionMatrixElement);

void SoGLProjectionMatrixElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLProjectionMatrixElement, SoProjectionMatrixElement);
}

SoGLProjectionMatrixElement::SoGLProjectionMatrixElement() {}

SoGLProjectionMatrixElement::~SoGLProjectionMatrixElement() {}

void SoGLProjectionMatrixElement::pop(SoState *state, const SoElement *) {
  capture(state);
  send();
}

void SoGLProjectionMatrixElement::setElt(const SbMatrix &matrix) {
  SoProjectionMatrixElement::setElt(matrix);
  send();
}

void SoGLProjectionMatrixElement::send() const {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(value[0]);
  // The model matrix element issues its commands without choosing a mode, so model-view mode must
  // be back in force.
  glMatrixMode(GL_MODELVIEW);
}
