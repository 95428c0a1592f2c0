#ifndef GLIMMORA_SOINDEXEDSHAPE_H
#define GLIMMORA_SOINDEXEDSHAPE_H

#include "SoNode.h"

class SoAction;

// Base of the shapes that address their vertices through index lists.
class SoIndexedShape : public SoNode {
 public:
  // Whether texture coordinates go through the texture-coordinate index:
  // TRUE for a binding that is per vertex indexed or default.
  static SbBool areTexCoordsIndexed(SoAction *action);

 protected:
  SoIndexedShape() {}
  ~SoIndexedShape() override {}
};

#endif
