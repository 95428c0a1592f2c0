#ifndef GLIMMORA_SOV1CYLINDERKIT_H
#define GLIMMORA_SOV1CYLINDERKIT_H

#include "SoV1ShapeKit.h"

// Upgrader of the old "CylinderKit".
class SoV1CylinderKit : public SoV1ShapeKit {
  SO_V1_KIT_HEADER(SoV1CylinderKit);
};

#endif
