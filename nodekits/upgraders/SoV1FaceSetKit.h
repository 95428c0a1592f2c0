#ifndef GLIMMORA_SOV1FACESETKIT_H
#define GLIMMORA_SOV1FACESETKIT_H

#include "SoV1VertexShapeKit.h"

// Upgrader of the old "FaceSetKit".
class SoV1FaceSetKit : public SoV1VertexShapeKit {
  SO_V1_KIT_HEADER(SoV1FaceSetKit);
};

#endif
