/*
 * Maps the draw style to a GL polygon mode for both faces, so polygons come out filled, as edges
 * or as points.
 */
#include "SoGLDrawStyleElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLDrawStyleElement);

void SoGLDrawStyleElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLDrawStyleElement, SoDrawStyleElement); }

SoGLDrawStyleElement::SoGLDrawStyleElement() {}

SoGLDrawStyleElement::~SoGLDrawStyleElement() {}

void SoGLDrawStyleElement::send() {
  switch (data) {
    case FILLED:
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      break;
    case LINES:
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      break;
    case POINTS:
      glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
      break;
    // Any other style leaves GL's polygon mode as it was.
    default:
      break;
  }
}
