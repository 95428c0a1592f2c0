#ifndef GLIMMORA_SOV1NURBSSURFACEKIT_H
#define GLIMMORA_SOV1NURBSSURFACEKIT_H

#include "SoV1ShapeKit.h"

// Upgrader of the old "NurbsSurfaceKit".
class SoV1NurbsSurfaceKit : public SoV1ShapeKit {
  SO_V1_KIT_HEADER(SoV1NurbsSurfaceKit);
};

#endif
