#ifndef GLIMMORA_SOGLSHAPEHINTSELEMENT_H
#define GLIMMORA_SOGLSHAPEHINTSELEMENT_H

#include "SoShapeHintsElement.h"

// The shape hints of GL rendering: front faces, back-face culling and
// two-sided lighting follow ordering, shape type, filled and clipped.
class SoGLShapeHintsElement : public SoShapeHintsElement {
  SO_ELEMENT_HEADER(SoGLShapeHintsElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;

  // What a solid shape of counter-clockwise faces sends over the hints in
  // force (as setting them on a level of its own does), and what those
  // hints send again (as that level's pop does): for a caller that draws
  // such a shape without the level.
  static void sendSolid(SoState *state);
  static void resend(SoState *state);

 protected:
  void setElt(int ordering, int shapeType, int faceType) override;
  void setEltFilled(SbBool filled) override;
  void setEltClipped(SbBool clipped) override;

 private:
  void send() const;
  static void sendHints(int ordering, int type, SbBool isFilled, SbBool isClipped);
  // Sends after a change; otherwise records the level below in open caches.
  void sendOrCapture(SbBool changed);
  SoState *pushedState;
};

#endif
