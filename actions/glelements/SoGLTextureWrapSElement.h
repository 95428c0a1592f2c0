/*
 * Joins the stored s wrap mode to the lazy sending base, adding only the GL call.
 */
#ifndef GLIMMORA_SOGLTEXTUREWRAPSELEMENT_H
#define GLIMMORA_SOGLTEXTUREWRAPSELEMENT_H

#include "SoGLLazyElement.h"
#include "SoTextureWrapSElement.h"

// Sends the wrap mode of s.
class SoGLTextureWrapSElement : public SoGLLazyElement<SoTextureWrapSElement, int32_t> {
  SO_ELEMENT_HEADER(SoGLTextureWrapSElement)

 protected:
  void send() override;
};

#endif
