#ifndef GLIMMORA_SOPICKRAYELEMENT_H
#define GLIMMORA_SOPICKRAYELEMENT_H

#include "SbViewVolume.h"
#include "SoSubElement.h"

// The ray (as a thin view volume) of a ray pick. Never compared by caches.
class SoPickRayElement : public SoElement {
  SO_ELEMENT_HEADER(SoPickRayElement)

  void push(SoState *state) override;
  static void set(SoState *state, const SbViewVolume &volume);
  static const SbViewVolume &get(SoState *state);

  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;

 private:
  SbViewVolume volume;
};

#endif
