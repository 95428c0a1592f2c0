#ifndef GLIMMORA_SOQUADMESH_H
#define GLIMMORA_SOQUADMESH_H

#include "SoNonIndexedShape.h"

// A grid of quadrilaterals: verticesPerColumn rows of verticesPerRow
// consecutive coordinates from startIndex on.
class SoQuadMesh : public SoNonIndexedShape {
  SO_NODE_HEADER(SoQuadMesh);

 public:
  SoQuadMesh();

  SoSFLong verticesPerColumn;
  SoSFLong verticesPerRow;

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoQuadMesh() override;
  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;
  SbBool generateDefaultNormals(SoState *state, SoNormalBundle *bundle) override;
  SoDetail *createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                                 const SoPrimitiveVertex *v3, SoPickedPoint *pp) override;

 private:
  // Rows and columns in use: negative fields count as 0, and a grid
  // reaching past the coordinates has no rows.
  void getGrid(SoState *state, int &rows, int &cols) const;
  // The rows as strips (r, 0), (r + 1, 0), (r, 1), ...; with a bundle,
  // default normals are generated when the state lacks them.
  void buildStrips(SoState *state, StripSet &set, SoNormalBundle *bundle) override;

  // Computes the grid's normals into the array and installs them through
  // the bundle; the array must outlive the bundle's state push.
  void installNormals(SoState *state, SoNormalBundle *bundle, std::vector<SbVec3f> &normals);
  // Normals made by generateDefaultNormals for a caller's bundle.
  std::vector<SbVec3f> generatedNormals;
};

#endif
