/*
 * Joins the stored t wrap mode to the lazy sending base, adding only the GL call.
 */
#ifndef GLIMMORA_SOGLTEXTUREWRAPTELEMENT_H
#define GLIMMORA_SOGLTEXTUREWRAPTELEMENT_H

#include "SoGLLazyElement.h"
#include "SoTextureWrapTElement.h"

// Sends the wrap mode of t.
class SoGLTextureWrapTElement : public SoGLLazyElement<SoTextureWrapTElement, int32_t> {
  SO_ELEMENT_HEADER(SoGLTextureWrapTElement)

 protected:
  void send() override;
};

#endif
