#ifndef GLIMMORA_SOCOMPLEXITYELEMENT_H
#define GLIMMORA_SOCOMPLEXITYELEMENT_H

#include "SoFloatElement.h"

// How finely shapes are subdivided, 0..1. A cap may be put in place for
// a part of a scene: no value above it is stored there, whatever is set
// (the value in place when the cap comes is lowered to it too), so that a
// whole world can be drawn at lower detail than it asks for. A part may
// also keep its faces: the vertex shapes there draw every face whatever
// the value (it then lowers only how finely solids are subdivided).
class SoComplexityElement : public SoFloatElement {
  SO_ELEMENT_HEADER(SoComplexityElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;

  // Stores value, lowered to the cap in place. What is stored depends on
  // the cap, so open caches depend on the element as it was.
  static void set(SoState *state, SoNode *node, float value);
  // From here on (to the matching pop) nothing above cap: a cap above the
  // one in place changes nothing.
  static void setCap(SoState *state, SoNode *node, float cap);
  static float getDefault() { return 0.5f; }
  static float get(SoState *state) { return SoFloatElement::get(classStackIndex, state, getDefault()); }
  // The cap in place (infinite when there is none).
  static float getCap(SoState *state);
  // From here on (to the matching pop) no face of a vertex shape is left
  // out for a low value. Like a cap, it is set before any override.
  static void keepFaces(SoState *state, SoNode *node);
  // Whether faces are kept, recorded as a dependency of the open caches.
  static SbBool areFacesKept(SoState *state);

 private:
  float cap;
  SbBool facesKept;
};

#endif
