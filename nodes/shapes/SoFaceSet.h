/*
 * Declares a shape node that cuts the coordinate list into polygons by vertex counts, with drawing
 * and primitive generation both going through one private list builder.
 */
#ifndef GLIMMORA_SOFACESET_H
#define GLIMMORA_SOFACESET_H

#include "SoMFLong.h"
#include "SoNonIndexedShape.h"

// Polygons of consecutive coordinates: face k takes the next
// numVertices[k] coordinates from startIndex on (-1: all remaining).
class SoFaceSet : public SoNonIndexedShape {
  SO_NODE_HEADER(SoFaceSet);

 public:
  SoFaceSet();

  SoMFLong numVertices;

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoFaceSet() override;
  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;

 private:
  // Sets generate when the caller must still generate normals; that can happen only with a bundle
  // and without colorOnly.
  void buildFaces(SoState *state, PolyList &faces, SoNormalBundle *bundle, bool colorOnly, bool &generate);
  SbBool generateDefaultNormals(SoState *state, SoNormalBundle *bundle) override;
  SoDetail *createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                                 const SoPrimitiveVertex *v3, SoPickedPoint *pp) override;
};

#endif
