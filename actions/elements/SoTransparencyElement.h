/*
 * Keeps a material's transparency values in the traversal state. A node calls set, which passes
 * its list to setList under this class's stack index, and readers take the element from
 * getInstance.
 */
#ifndef GLIMMORA_SOTRANSPARENCYELEMENT_H
#define GLIMMORA_SOTRANSPARENCYELEMENT_H

#include "SoReplacedListElement.h"

// The transparency of the material, 0..1.
class SoTransparencyElement : public SoReplacedListElement<float> {
  SO_ELEMENT_HEADER(SoTransparencyElement)

  static void set(SoState *state, SoNode *node, int32_t count, const float *values) {
    setList(classStackIndex, state, node, count, values);
  }
  static const SoTransparencyElement *getInstance(SoState *state) {
    return static_cast<const SoTransparencyElement *>(getConstElement(state, classStackIndex));
  }
  static float getDefault() { return defaultValue_; }

 private:
  static const float defaultValue_;
};

#endif
