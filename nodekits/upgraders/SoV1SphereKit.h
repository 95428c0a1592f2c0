#ifndef GLIMMORA_SOV1SPHEREKIT_H
#define GLIMMORA_SOV1SPHEREKIT_H

#include "SoV1ShapeKit.h"

// Upgrader of the old "SphereKit".
class SoV1SphereKit : public SoV1ShapeKit {
  SO_V1_KIT_HEADER(SoV1SphereKit);
};

#endif
