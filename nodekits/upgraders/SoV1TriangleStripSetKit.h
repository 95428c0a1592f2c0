#ifndef GLIMMORA_SOV1TRIANGLESTRIPSETKIT_H
#define GLIMMORA_SOV1TRIANGLESTRIPSETKIT_H

#include "SoV1VertexShapeKit.h"

// Upgrader of the old "TriangleStripSetKit".
class SoV1TriangleStripSetKit : public SoV1VertexShapeKit {
  SO_V1_KIT_HEADER(SoV1TriangleStripSetKit);
};

#endif
