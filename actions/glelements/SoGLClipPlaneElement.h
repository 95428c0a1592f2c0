#ifndef GLIMMORA_SOGLCLIPPLANEELEMENT_H
#define GLIMMORA_SOGLCLIPPLANEELEMENT_H

#include "SoClipPlaneElement.h"

// The clipping planes of GL rendering: each added plane within GL's limit
// is sent and enabled; a pop disables the planes of the popped level.
class SoGLClipPlaneElement : public SoClipPlaneElement {
  SO_ELEMENT_HEADER(SoGLClipPlaneElement)

  void pop(SoState *state, const SoElement *prevTopElement) override;
  // GL's number of clip planes (asked once per process).
  static int getMaxGLPlanes();

 protected:
  void addToElt(const SbPlane &plane, const SbMatrix &modelMatrix) override;

 private:
  static int maxGLPlanes;
};

#endif
