#ifndef GLIMMORA_SOV1VERTEXSHAPEKIT_H
#define GLIMMORA_SOV1VERTEXSHAPEKIT_H

#include "SoV1ShapeKit.h"

// Upgrader of the old "VertexShapeKit".
class SoV1VertexShapeKit : public SoV1ShapeKit {
  SO_V1_KIT_HEADER(SoV1VertexShapeKit);
};

#endif
