#ifndef GLIMMORA_SOGLTEXTUREBLENDCOLORELEMENT_H
#define GLIMMORA_SOGLTEXTUREBLENDCOLORELEMENT_H

#include "SoTextureBlendColorElement.h"

// The texture blend colour of GL rendering, sent at every set and pop.
class SoGLTextureBlendColorElement : public SoTextureBlendColorElement {
  SO_ELEMENT_HEADER(SoGLTextureBlendColorElement)

  void init(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;

 protected:
  void setElt(const SbColor &color) override;

 private:
  void send() const;
};

#endif
