#ifndef GLIMMORA_SOFONTNAMEELEMENT_H
#define GLIMMORA_SOFONTNAMEELEMENT_H

#include "SbName.h"
#include "SoReplacedValueElement.h"

// The name of the current font.
class SoFontNameElement : public SoReplacedValueElement<SbName> {
  SO_ELEMENT_HEADER(SoFontNameElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, const SbName &newValue) {
    setValueAt(classStackIndex, state, node, newValue);
  }
  // The default when the state has none.
  static const SbName &get(SoState *state);
  static SbName getDefault() { return SbName("defaultFont"); }
  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;
};

#endif
