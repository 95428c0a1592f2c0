#ifndef GLIMMORA_SOGLLIGHTIDELEMENT_H
#define GLIMMORA_SOGLLIGHTIDELEMENT_H

#include "SoLongElement.h"

// The highest GL light in use at this depth (-1: none). Lights switched on
// inside a level go off when it is popped.
class SoGLLightIdElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoGLLightIdElement)

  void init(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;
  // The next GL light, switched on; -1 once GL's lights are used up.
  static int32_t increment(SoState *state, SoNode *node);
  static int32_t get(SoState *state) { return SoLongElement::get(classStackIndex, state, -1); }
  static int32_t getMaxGLSources();

 private:
  static int32_t maxGLSources;
};

#endif
