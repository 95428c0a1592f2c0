/*
 * Declares a shape kit upgrader whose shape part is narrowed to SoIndexedNurbsSurface.
 */
#ifndef GLIMMORA_SOV1INDEXEDNURBSSURFACEKIT_H
#define GLIMMORA_SOV1INDEXEDNURBSSURFACEKIT_H

#include "SoV1ShapeKit.h"

// Upgrader of the old "IndexedNurbsSurfaceKit".
class SoV1IndexedNurbsSurfaceKit : public SoV1ShapeKit {
  SO_V1_KIT_HEADER(SoV1IndexedNurbsSurfaceKit);
};

#endif
