#ifndef GLIMMORA_SONONINDEXEDSHAPE_H
#define GLIMMORA_SONONINDEXEDSHAPE_H

#include "SoMFLong.h"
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

  // The faces, polylines or strips of consecutive coordinates that counts
  // give: -1 takes the remaining coordinates, other negative counts are
  // empty; a run reaching past the coordinates is kept empty and invalid.
  // Per-vertex values index by coordinate, per-face ones by run; per-part
  // values are left to the caller.
  void listRuns(SoState *state, const SoMFLong &counts, PolyList &list, const ValueSource &material,
                const ValueSource &normal);
  // The box of the coordinates the counts use.
  void computeRunsBBox(SoAction *action, const SoMFLong &counts, SbBox3f &box, SbVec3f &center);
  // Normals the runs need: up to the last coordinate they use.
  int neededNormals(SoState *state, const SoMFLong &counts);
};

#endif
