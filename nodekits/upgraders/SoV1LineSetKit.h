#ifndef GLIMMORA_SOV1LINESETKIT_H
#define GLIMMORA_SOV1LINESETKIT_H

#include "SoV1VertexShapeKit.h"

// Upgrader of the old "LineSetKit".
class SoV1LineSetKit : public SoV1VertexShapeKit {
  SO_V1_KIT_HEADER(SoV1LineSetKit);
};

#endif
