#ifndef GLIMMORA_SONONINDEXEDSHAPE_H
#define GLIMMORA_SONONINDEXEDSHAPE_H

#include "SoSFLong.h"
#include "SoVertexShape.h"

// Base of the shapes that use consecutive coordinates from a start index.
class SoNonIndexedShape : public SoVertexShape {
  SO_NODE_ABSTRACT_HEADER(SoNonIndexedShape);

 public:
  SoSFLong startIndex;

 protected:
  SoNonIndexedShape();
  ~SoNonIndexedShape() override;

  // Box and centre of numVertices coordinates from startIndex (negative:
  // all remaining); only coordinates inside the element count.
  void computeCoordBBox(SoAction *action, int64_t numVertices, SbBox3f &box, SbVec3f &center);
};

#endif
