#ifndef GLIMMORA_SOV1TEXT3KIT_H
#define GLIMMORA_SOV1TEXT3KIT_H

#include "SoV1ShapeKit.h"

// Upgrader of the old "Text3Kit".
class SoV1Text3Kit : public SoV1ShapeKit {
  SO_V1_KIT_HEADER(SoV1Text3Kit);
};

#endif
