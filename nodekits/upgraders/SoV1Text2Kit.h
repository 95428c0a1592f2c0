#ifndef GLIMMORA_SOV1TEXT2KIT_H
#define GLIMMORA_SOV1TEXT2KIT_H

#include "SoV1ShapeKit.h"

// Upgrader of the old "Text2Kit".
class SoV1Text2Kit : public SoV1ShapeKit {
  SO_V1_KIT_HEADER(SoV1Text2Kit);
};

#endif
