#ifndef GLIMMORA_SOGLCOORDINATEELEMENT_H
#define GLIMMORA_SOGLCOORDINATEELEMENT_H

#include "SoCoordinateElement.h"

// The coordinates of GL rendering: a vertex is sent by index.
class SoGLCoordinateElement : public SoCoordinateElement {
  SO_ELEMENT_HEADER(SoGLCoordinateElement)

  static const SoGLCoordinateElement *getInstance(SoState *state) {
    return static_cast<const SoGLCoordinateElement *>(getConstElement(state, classStackIndex));
  }
  void send(int index) const;
};

#endif
