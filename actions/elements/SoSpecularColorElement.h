/*
 * Keeps a material's specular colours in the traversal state. A node calls set, which passes its
 * list to setList under this class's stack index, and readers go through getInstance.
 */
#ifndef GLIMMORA_SOSPECULARCOLORELEMENT_H
#define GLIMMORA_SOSPECULARCOLORELEMENT_H

#include "SbColor.h"
#include "SoReplacedListElement.h"

// The specular colours of the material.
class SoSpecularColorElement : public SoReplacedListElement<SbColor> {
  SO_ELEMENT_HEADER(SoSpecularColorElement)

  static void set(SoState *state, SoNode *node, int32_t count, const SbColor *colors) {
    setList(classStackIndex, state, node, count, colors);
  }
  static const SoSpecularColorElement *getInstance(SoState *state) {
    return static_cast<const SoSpecularColorElement *>(getConstElement(state, classStackIndex));
  }
  static const SbColor &getDefault();
};

#endif
