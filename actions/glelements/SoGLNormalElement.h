#ifndef GLIMMORA_SOGLNORMALELEMENT_H
#define GLIMMORA_SOGLNORMALELEMENT_H

#include "SoNormalElement.h"

// The normals of GL rendering, sent by index; GL normalises them.
class SoGLNormalElement : public SoNormalElement {
  SO_ELEMENT_HEADER(SoGLNormalElement)

  void init(SoState *state) override;
  static const SoGLNormalElement *getInstance(SoState *state) {
    return static_cast<const SoGLNormalElement *>(getConstElement(state, classStackIndex));
  }
  void send(int index) const;
};

#endif
