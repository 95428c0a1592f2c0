#ifndef GLIMMORA_SONORMALELEMENT_H
#define GLIMMORA_SONORMALELEMENT_H

#include "SbVec3f.h"
#include "SoReplacedListElement.h"

// The normals shapes use, held by pointer into the setting node's storage.
class SoNormalElement : public SoReplacedListElement<SbVec3f> {
  SO_ELEMENT_HEADER(SoNormalElement)

  static void set(SoState *state, SoNode *node, int32_t count, const SbVec3f *normals) {
    setList(classStackIndex, state, node, count, normals);
  }
  static const SoNormalElement *getInstance(SoState *state) {
    return static_cast<const SoNormalElement *>(getConstElement(state, classStackIndex));
  }
  static const SbVec3f &getDefault();
};

#endif
