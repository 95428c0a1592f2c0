#ifndef GLIMMORA_SOCULLVOLUMEELEMENT_H
#define GLIMMORA_SOCULLVOLUMEELEMENT_H

#include "SbViewVolume.h"
#include "SoReplacedElement.h"
#include "SoSubElement.h"

// The volume outside which shapes need not be drawn, once a camera set it.
class SoCullVolumeElement : public SoReplacedElement {
  SO_ELEMENT_HEADER(SoCullVolumeElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  static void set(SoState *state, SoNode *node, const SbViewVolume &volume);
  // FALSE when no volume was set at or below this depth.
  static SbBool get(SoState *state, SbViewVolume &volume);

 private:
  SbBool volumeSet;
  SbViewVolume cullVolume;
};

#endif
