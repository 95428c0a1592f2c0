/*
 * Keeps the current view volume in the traversal state, with an orthographic one until a camera
 * sets its own.
 */
#include "SoViewVolumeElement.h"

SO_ELEMENT_SOURCE(SoViewVolumeElement);

void SoViewVolumeElement::initClass() { SO_ELEMENT_INIT_CLASS(SoViewVolumeElement, SoReplacedElement); }

SoViewVolumeElement::SoViewVolumeElement() { value = getDefault(); }

SoViewVolumeElement::~SoViewVolumeElement() {}

SbViewVolume SoViewVolumeElement::getDefault() {
  SbViewVolume volume;
  // The volume is 2 wide and 2 high, centred on the z axis.
  volume.ortho(-1, 1, -1, 1, 1, -1);
  return volume;
}

void SoViewVolumeElement::init(SoState *state) {
  SoReplacedElement::init(state);
  value = getDefault();
}

const SbViewVolume &SoViewVolumeElement::get(SoState *state) {
  // Static because get returns a reference.
  static const SbViewVolume fallback = getDefault();
  return getValueAt(classStackIndex, state, fallback);
}
