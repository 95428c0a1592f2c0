/*
 * Declares the strip shape whose drawing, picking details and default normals rest on the strips
 * that buildStrips() makes.
 */
#ifndef GLIMMORA_SOINDEXEDTRIANGLESTRIPSET_H
#define GLIMMORA_SOINDEXEDTRIANGLESTRIPSET_H

#include "SoIndexedShape.h"

// Triangle strips through indexed coordinates, separated by -1.
class SoIndexedTriangleStripSet : public SoIndexedShape {
  SO_NODE_HEADER(SoIndexedTriangleStripSet);

 public:
  SoIndexedTriangleStripSet();

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoIndexedTriangleStripSet() override;
  void generatePrimitives(SoAction *action) override;
  // Builds the strips afresh, puts their normals in bundle and returns TRUE.
  SbBool generateDefaultNormals(SoState *state, SoNormalBundle *bundle) override;
  SoDetail *createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                                 const SoPrimitiveVertex *v3, SoPickedPoint *pp) override;

 private:
  // bundle may be null; default normals are then neither checked nor generated.
  void buildStrips(SoState *state, StripSet &set, SoNormalBundle *bundle) override;
};

#endif
