#ifndef GLIMMORA_SOGLDRAWSTYLEELEMENT_H
#define GLIMMORA_SOGLDRAWSTYLEELEMENT_H

#include "SoGLLazyElement.h"
#include "SoDrawStyleElement.h"

// Sends the polygon mode of the draw style.
class SoGLDrawStyleElement : public SoGLLazyElement<SoDrawStyleElement, int32_t> {
  SO_ELEMENT_HEADER(SoGLDrawStyleElement)

 protected:
  void send() override;
};

#endif
