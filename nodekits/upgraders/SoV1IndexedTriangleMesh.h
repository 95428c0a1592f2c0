#ifndef GLIMMORA_SOV1INDEXEDTRIANGLEMESH_H
#define GLIMMORA_SOV1INDEXEDTRIANGLEMESH_H

#include "SoMFLong.h"
#include "SoUpgrader.h"

class SoIndexedTriangleStripSet;

// Old IndexedTriangleMesh: triangle strips where -1 ends a strip and -2
// swaps the two most recent vertices; becomes an indexed strip set.
class SoV1IndexedTriangleMesh : public SoUpgrader {
  SO_NODE_HEADER(SoV1IndexedTriangleMesh);

 public:
  SoV1IndexedTriangleMesh();

  SoMFLong coordIndex;
  SoMFLong materialIndex;
  SoMFLong normalIndex;
  SoMFLong textureCoordIndex;

  SoNode *createNewNode() override;

 private:
  void addVertex(SoIndexedTriangleStripSet *strip, int index);
  SbBool normalsPerVertex = FALSE;
  SbBool materialsPerVertex = FALSE;
  SbBool texCoordsPerVertex = FALSE;

 protected:
  ~SoV1IndexedTriangleMesh() override;
};

#endif
