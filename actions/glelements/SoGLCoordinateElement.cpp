/*
 * Passes the stored vertex at an index to GL, from the 3D or the 4D array, whichever coordsAre3D
 * selects.
 */
#include "SoGLCoordinateElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLCoordinateElement);

void SoGLCoordinateElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLCoordinateElement, SoCoordinateElement); }

SoGLCoordinateElement::SoGLCoordinateElement() {}

SoGLCoordinateElement::~SoGLCoordinateElement() {}

void SoGLCoordinateElement::send(int index) const {
  if (coordsAre3D)
    glVertex3fv(coords3[index].getValue());
  else
    glVertex4fv(coords4[index].getValue());
}
