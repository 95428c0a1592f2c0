/*
 * Loads GL's model-view matrix when the viewing matrix is set or uncovered. The model matrix is
 * read from the state, so each level keeps the state pointer given at init or push, as setElt
 * receives none. GL must already be in GL_MODELVIEW mode, because send does not select it.
 */
#include "SoGLViewingMatrixElement.h"

#include <GL/gl.h>

#include "SoModelMatrixElement.h"

SO_ELEMENT_SOURCE(SoGLViewingMatrixElement);

void SoGLViewingMatrixElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLViewingMatrixElement, SoViewingMatrixElement); }

SoGLViewingMatrixElement::SoGLViewingMatrixElement() : state(nullptr) {}

SoGLViewingMatrixElement::~SoGLViewingMatrixElement() {}

void SoGLViewingMatrixElement::init(SoState *s) {
  SoViewingMatrixElement::init(s);
  state = s;
}

void SoGLViewingMatrixElement::push(SoState *s) {
  SoViewingMatrixElement::push(s);
  state = s;
}

void SoGLViewingMatrixElement::pop(SoState *s, const SoElement *) {
  capture(s);
  send();
}

void SoGLViewingMatrixElement::setElt(const SbMatrix &matrix) {
  SoViewingMatrixElement::setElt(matrix);
  send();
}

void SoGLViewingMatrixElement::send() {
  SbBool modelIsIdentity;
  const SbMatrix &model = SoModelMatrixElement::get(state, modelIsIdentity);
  // An identity model leaves the product equal to value, so the multiplication is skipped.
  if (modelIsIdentity) {
    glLoadMatrixf(value[0]);
  } else {
    // Row vectors: object to world, then world to camera.
    SbMatrix modelView = model * value;
    glLoadMatrixf(modelView[0]);
  }
}
