/*
 * Keeps a material's shininess values in the traversal state. A node calls set, which passes its
 * list to setList under this class's stack index, and readers take the element from getInstance.
 */
#ifndef GLIMMORA_SOSHININESSELEMENT_H
#define GLIMMORA_SOSHININESSELEMENT_H

#include "SoReplacedListElement.h"

// The shininess of the material, 0..1.
class SoShininessElement : public SoReplacedListElement<float> {
  SO_ELEMENT_HEADER(SoShininessElement)

  static void set(SoState *state, SoNode *node, int32_t count, const float *values) {
    setList(classStackIndex, state, node, count, values);
  }
  static const SoShininessElement *getInstance(SoState *state) {
    return static_cast<const SoShininessElement *>(getConstElement(state, classStackIndex));
  }
  static float getDefault() { return defaultValue_; }

 private:
  static const float defaultValue_;
};

#endif
