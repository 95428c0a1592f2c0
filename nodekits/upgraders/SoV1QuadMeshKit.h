#ifndef GLIMMORA_SOV1QUADMESHKIT_H
#define GLIMMORA_SOV1QUADMESHKIT_H

#include "SoV1VertexShapeKit.h"

// Upgrader of the old "QuadMeshKit".
class SoV1QuadMeshKit : public SoV1VertexShapeKit {
  SO_V1_KIT_HEADER(SoV1QuadMeshKit);
};

#endif
