/*
 * Ties a replaceable list of colours to one stack of the traversal state: set hands the caller's
 * array and count to setList, and reading through getInstance makes an open cache depend on the
 * element.
 */
#ifndef GLIMMORA_SOEMISSIVECOLORELEMENT_H
#define GLIMMORA_SOEMISSIVECOLORELEMENT_H

#include "SbColor.h"
#include "SoReplacedListElement.h"

// The emissive colours of the material.
class SoEmissiveColorElement : public SoReplacedListElement<SbColor> {
  SO_ELEMENT_HEADER(SoEmissiveColorElement)

  static void set(SoState *state, SoNode *node, int32_t count, const SbColor *colors) {
    setList(classStackIndex, state, node, count, colors);
  }
  static const SoEmissiveColorElement *getInstance(SoState *state) {
    return static_cast<const SoEmissiveColorElement *>(getConstElement(state, classStackIndex));
  }
  static const SbColor &getDefault();
};

#endif
