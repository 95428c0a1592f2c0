#ifndef GLIMMORA_SOVIEWVOLUMEELEMENT_H
#define GLIMMORA_SOVIEWVOLUMEELEMENT_H

#include "SbViewVolume.h"
#include "SoReplacedValueElement.h"

// The view volume of the current camera.
class SoViewVolumeElement : public SoReplacedValueElement<SbViewVolume> {
  SO_ELEMENT_HEADER(SoViewVolumeElement)

  void init(SoState *state) override;
  static void set(SoState *state, SoNode *node, const SbViewVolume &volume) {
    setValueAt(classStackIndex, state, node, volume);
  }
  // The default volume when the state has none.
  static const SbViewVolume &get(SoState *state);
  static SbViewVolume getDefault();
};

#endif
