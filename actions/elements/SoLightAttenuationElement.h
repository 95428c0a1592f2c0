#ifndef GLIMMORA_SOLIGHTATTENUATIONELEMENT_H
#define GLIMMORA_SOLIGHTATTENUATIONELEMENT_H

#include "SbVec3f.h"
#include "SoReplacedValueElement.h"

// The attenuation of lights: squared, linear and constant factors.
class SoLightAttenuationElement : public SoReplacedValueElement<SbVec3f> {
  SO_ELEMENT_HEADER(SoLightAttenuationElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, const SbVec3f &newValue) {
    setValueAt(classStackIndex, state, node, newValue);
  }
  // The default when the state has none.
  static const SbVec3f &get(SoState *state);
  static SbVec3f getDefault() { return SbVec3f(0, 0, 1); }
  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;
};

#endif
