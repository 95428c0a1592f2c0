#ifndef GLIMMORA_SOV1INDEXEDFACESETKIT_H
#define GLIMMORA_SOV1INDEXEDFACESETKIT_H

#include "SoV1VertexShapeKit.h"

// Upgrader of the old "IndexedFaceSetKit".
class SoV1IndexedFaceSetKit : public SoV1VertexShapeKit {
  SO_V1_KIT_HEADER(SoV1IndexedFaceSetKit);
};

#endif
