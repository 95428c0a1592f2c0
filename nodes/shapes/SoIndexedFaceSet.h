#ifndef GLIMMORA_SOINDEXEDFACESET_H
#define GLIMMORA_SOINDEXEDFACESET_H

#include "SoIndexedShape.h"

// Polygons through indexed coordinates: faces of coordIndex separated by
// -1, with materials, normals and texture coordinates bound overall, per
// face or per vertex, directly or through index lists.
class SoIndexedFaceSet : public SoIndexedShape {
  SO_NODE_HEADER(SoIndexedFaceSet);

 public:
  SoIndexedFaceSet();

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoIndexedFaceSet() override;
  void generatePrimitives(SoAction *action) override;

 private:
  void buildFaces(SoState *state, PolyList &faces, SoNormalBundle *bundle, bool colorOnly, bool &generate);
  SbBool generateDefaultNormals(SoState *state, SoNormalBundle *bundle) override;
  SoDetail *createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                                 const SoPrimitiveVertex *v3, SoPickedPoint *pp) override;
  // The normal source the latest primitive generation resolved.
  ValueSource lastNormals;
};

#endif
