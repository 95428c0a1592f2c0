#ifndef GLIMMORA_SOGLTEXTUREMODELELEMENT_H
#define GLIMMORA_SOGLTEXTUREMODELELEMENT_H

#include "SoTextureModelElement.h"

// The texture function of GL rendering, sent at every set and pop.
class SoGLTextureModelElement : public SoTextureModelElement {
  SO_ELEMENT_HEADER(SoGLTextureModelElement)

  void init(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;

 protected:
  void setElt(int32_t value) override;

 private:
  void send() const;
};

#endif
