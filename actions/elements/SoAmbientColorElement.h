/*
 * Reads and writes the ambient colour list through the state, under this class's own stack index,
 * leaving the storage to the list base class.
 */
#ifndef GLIMMORA_SOAMBIENTCOLORELEMENT_H
#define GLIMMORA_SOAMBIENTCOLORELEMENT_H

#include "SbColor.h"
#include "SoReplacedListElement.h"

// The ambient colours of the material.
class SoAmbientColorElement : public SoReplacedListElement<SbColor> {
  SO_ELEMENT_HEADER(SoAmbientColorElement)

  static void set(SoState *state, SoNode *node, int32_t count, const SbColor *colors) {
    setList(classStackIndex, state, node, count, colors);
  }
  static const SoAmbientColorElement *getInstance(SoState *state) {
    return static_cast<const SoAmbientColorElement *>(getConstElement(state, classStackIndex));
  }
  // Refers to one static colour, so its address may be kept.
  static const SbColor &getDefault();
};

#endif
