#ifndef GLIMMORA_SOV1CUBEKIT_H
#define GLIMMORA_SOV1CUBEKIT_H

#include "SoV1ShapeKit.h"

// Upgrader of the old "CubeKit".
class SoV1CubeKit : public SoV1ShapeKit {
  SO_V1_KIT_HEADER(SoV1CubeKit);
};

#endif
