#ifndef GLIMMORA_SOV1NURBSCURVEKIT_H
#define GLIMMORA_SOV1NURBSCURVEKIT_H

#include "SoV1ShapeKit.h"

// Upgrader of the old "NurbsCurveKit".
class SoV1NurbsCurveKit : public SoV1ShapeKit {
  SO_V1_KIT_HEADER(SoV1NurbsCurveKit);
};

#endif
