#ifndef GLIMMORA_SOV1INDEXEDNURBSCURVEKIT_H
#define GLIMMORA_SOV1INDEXEDNURBSCURVEKIT_H

#include "SoV1ShapeKit.h"

// Upgrader of the old "IndexedNurbsCurveKit".
class SoV1IndexedNurbsCurveKit : public SoV1ShapeKit {
  SO_V1_KIT_HEADER(SoV1IndexedNurbsCurveKit);
};

#endif
