#ifndef GLIMMORA_SOV1POINTSETKIT_H
#define GLIMMORA_SOV1POINTSETKIT_H

#include "SoV1VertexShapeKit.h"

// Upgrader of the old "PointSetKit".
class SoV1PointSetKit : public SoV1VertexShapeKit {
  SO_V1_KIT_HEADER(SoV1PointSetKit);
};

#endif
