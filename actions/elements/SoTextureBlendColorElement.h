#ifndef GLIMMORA_SOTEXTUREBLENDCOLORELEMENT_H
#define GLIMMORA_SOTEXTUREBLENDCOLORELEMENT_H

#include "SbColor.h"
#include "SoReplacedValueElement.h"

// The colour the BLEND texture function blends with.
class SoTextureBlendColorElement : public SoReplacedValueElement<SbColor> {
  SO_ELEMENT_HEADER(SoTextureBlendColorElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, const SbColor &newValue) {
    setValueAt(classStackIndex, state, node, newValue);
  }
  // The default when the state has none.
  static const SbColor &get(SoState *state);
  static SbColor getDefault() { return SbColor(0, 0, 0); }
  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;
};

#endif
