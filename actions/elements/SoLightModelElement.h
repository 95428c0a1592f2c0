#ifndef GLIMMORA_SOLIGHTMODELELEMENT_H
#define GLIMMORA_SOLIGHTMODELELEMENT_H

#include "SoLongElement.h"

// The lighting model.
class SoLightModelElement : public SoLongElement {
  SO_ELEMENT_HEADER(SoLightModelElement)

  enum Model { BASE_COLOR = 0, PHONG = 1 };

  void init(SoState *state) override;
  // Under TSR_LIGHT_HACK a set stores BASE_COLOR ("ALWAYS") or is ignored
  // (any other value).
  static void set(SoState *state, SoNode *node, int32_t value);
  static int32_t getDefault();
  static int32_t getDefaultModel() { return getDefault(); }
  // The default (which looks at the environment) is read only when the
  // state lacks the element.
  static int32_t get(SoState *state) {
    const SoElement *elt = getConstElement(state, classStackIndex);
    return elt != nullptr ? static_cast<const SoLightModelElement *>(elt)->data : getDefault();
  }
};

#endif
