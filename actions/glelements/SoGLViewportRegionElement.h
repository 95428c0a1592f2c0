#ifndef GLIMMORA_SOGLVIEWPORTREGIONELEMENT_H
#define GLIMMORA_SOGLVIEWPORTREGIONELEMENT_H

#include "SoViewportRegionElement.h"

// The viewport region of GL rendering: a region that differs from the one
// last sent (or the first one) goes to glViewport; a pop sends the
// uncovered region again.
class SoGLViewportRegionElement : public SoViewportRegionElement {
  SO_ELEMENT_HEADER(SoGLViewportRegionElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;

 protected:
  void setElt(const SbViewportRegion &region) override;

 private:
  void send() const;
  SbBool unsent;
};

#endif
