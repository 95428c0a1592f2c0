#ifndef GLIMMORA_SOGLRENDERPASSELEMENT_H
#define GLIMMORA_SOGLRENDERPASSELEMENT_H

#include "SoSubElement.h"

// The number of the rendering pass under way (0 for the first).
class SoGLRenderPassElement : public SoElement {
  SO_ELEMENT_HEADER(SoGLRenderPassElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  static void set(SoState *state, int pass);
  static int get(SoState *state);

  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;

 private:
  int passNumber;
};

#endif
