/*
 * Carries a culling volume down the traversal along with a flag telling whether one was set. set
 * stores its own copy of the volume, push copies both fields to the new depth, and get reads them
 * back.
 */
#include "SoCullVolumeElement.h"

SO_ELEMENT_SOURCE(SoCullVolumeElement);

void SoCullVolumeElement::initClass() { SO_ELEMENT_INIT_CLASS(SoCullVolumeElement, SoReplacedElement); }

SoCullVolumeElement::SoCullVolumeElement() : volumeSet(FALSE) {}

SoCullVolumeElement::~SoCullVolumeElement() {}

void SoCullVolumeElement::init(SoState *state) {
  SoReplacedElement::init(state);
  volumeSet = FALSE;
}

void SoCullVolumeElement::push(SoState *) {
  const SoCullVolumeElement *below = static_cast<const SoCullVolumeElement *>(getNextInStack());
  volumeSet = below->volumeSet;
  cullVolume = below->cullVolume;
}

void SoCullVolumeElement::set(SoState *state, SoNode *node, const SbViewVolume &volume) {
  SoCullVolumeElement *elt = static_cast<SoCullVolumeElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  elt->cullVolume = volume;
  elt->volumeSet = TRUE;
}

SbBool SoCullVolumeElement::get(SoState *state, SbViewVolume &volume) {
  const SoCullVolumeElement *elt = static_cast<const SoCullVolumeElement *>(getConstElement(state, classStackIndex));
  // The caller's volume is left untouched on FALSE. The read above has already made open caches
  // depend on the element, even when no volume is set.
  if (elt == nullptr || !elt->volumeSet) return FALSE;
  volume = elt->cullVolume;
  return TRUE;
}
