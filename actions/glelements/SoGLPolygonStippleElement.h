#ifndef GLIMMORA_SOGLPOLYGONSTIPPLEELEMENT_H
#define GLIMMORA_SOGLPOLYGONSTIPPLEELEMENT_H

#include "SoSubElement.h"

// Screen-door transparency: whether it is on for the pass, and which of
// the 65 ordered-dither stipple patterns GL holds (0 off, -1 unknown).
class SoGLPolygonStippleElement : public SoElement {
  SO_ELEMENT_HEADER(SoGLPolygonStippleElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;
  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;

  static void set(SoState *state, SbBool screenDoor);
  static SbBool get(SoState *state);
  // Sends the pattern for the transparency (clamped to 0..1; not a number
  // counts as 0).
  static void setTransparency(SoState *state, float transparency);
  // Pattern i (0..64) as glPolygonStipple takes it: 128 bytes.
  static const unsigned char *getPattern(int index);
  void reset() { currentPattern = -1; }

 private:
  static void createPatterns();

  SbBool screenDoor;
  int currentPattern;
  SoState *state;

  static unsigned char patterns[65][128];
  static SbBool patternsBuilt;
  static int firstList;
  static int listContext;
  static SbBool listMade[65];
};

#endif
