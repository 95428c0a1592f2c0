/*
 * Sends a stored normal to GL by index, without checking the index.
 */
#include "SoGLNormalElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLNormalElement);

void SoGLNormalElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLNormalElement, SoNormalElement); }

SoGLNormalElement::SoGLNormalElement() {}

SoGLNormalElement::~SoGLNormalElement() {}

void SoGLNormalElement::init(SoState *state) {
  SoNormalElement::init(state);
  // Scales in the model-view matrix change the length of normals, which would falsify the
  // lighting.
  glEnable(GL_NORMALIZE);
}

void SoGLNormalElement::send(int index) const { glNormal3fv(values[index].getValue()); }
