#ifndef GLIMMORA_SOV1CONEKIT_H
#define GLIMMORA_SOV1CONEKIT_H

#include "SoV1ShapeKit.h"

// Upgrader of the old "ConeKit".
class SoV1ConeKit : public SoV1ShapeKit {
  SO_V1_KIT_HEADER(SoV1ConeKit);
};

#endif
