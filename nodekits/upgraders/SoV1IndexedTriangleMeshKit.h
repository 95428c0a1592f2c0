/*
 * Declares a vertex shape kit upgrader, so it inherits the coordinate and normal parts.
 */
#ifndef GLIMMORA_SOV1INDEXEDTRIANGLEMESHKIT_H
#define GLIMMORA_SOV1INDEXEDTRIANGLEMESHKIT_H

#include "SoV1VertexShapeKit.h"

// Upgrader of the old "IndexedTriangleMeshKit".
class SoV1IndexedTriangleMeshKit : public SoV1VertexShapeKit {
  SO_V1_KIT_HEADER(SoV1IndexedTriangleMeshKit);
};

#endif
