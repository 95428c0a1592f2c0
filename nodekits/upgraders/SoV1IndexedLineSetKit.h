#ifndef GLIMMORA_SOV1INDEXEDLINESETKIT_H
#define GLIMMORA_SOV1INDEXEDLINESETKIT_H

#include "SoV1VertexShapeKit.h"

// Upgrader of the old "IndexedLineSetKit".
class SoV1IndexedLineSetKit : public SoV1VertexShapeKit {
  SO_V1_KIT_HEADER(SoV1IndexedLineSetKit);
};

#endif
