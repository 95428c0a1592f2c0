#ifndef GLIMMORA_SOGLUPDATEAREAELEMENT_H
#define GLIMMORA_SOGLUPDATEAREAELEMENT_H

#include "SbVec2f.h"
#include "SoSubElement.h"

// The part of the window a render updates, as fractions of the window;
// sent as the GL scissor box (the scissor test itself is the caller's).
class SoGLUpdateAreaElement : public SoElement {
  SO_ELEMENT_HEADER(SoGLUpdateAreaElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;

  static void set(SoState *state, const SbVec2f &origin, const SbVec2f &size);
  // TRUE when the whole window is updated: origin (0, 0), size (1, 1).
  static SbBool get(SoState *state, SbVec2f &origin, SbVec2f &size);

  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;

 private:
  void send(SoState *state) const;
  SbVec2f origin, size;
  SbBool unsent;
};

#endif
