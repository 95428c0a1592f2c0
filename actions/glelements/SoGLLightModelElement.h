#ifndef GLIMMORA_SOGLLIGHTMODELELEMENT_H
#define GLIMMORA_SOGLLIGHTMODELELEMENT_H

#include "SoGLLazyElement.h"
#include "SoLightModelElement.h"

// Switches GL lighting with the model.
class SoGLLightModelElement : public SoGLLazyElement<SoLightModelElement, int32_t> {
  SO_ELEMENT_HEADER(SoGLLightModelElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  // Whether the GL window is in colour-index mode.
  static SbBool isColorIndex(SoState *state);

 protected:
  void send() override;

 private:
  SbBool colorIndex = FALSE;
};

#endif
