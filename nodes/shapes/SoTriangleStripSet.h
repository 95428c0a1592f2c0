/*
 * Declares a shape that cuts a run of consecutive coordinates into triangle strips by a list of
 * counts, overriding the hooks through which the base classes draw it, bound it, pick it and make
 * its normals.
 */
#ifndef GLIMMORA_SOTRIANGLESTRIPSET_H
#define GLIMMORA_SOTRIANGLESTRIPSET_H

#include "SoMFLong.h"
#include "SoNonIndexedShape.h"

// Triangle strips of consecutive coordinates: strip k takes the next
// numVertices[k] coordinates from startIndex on (-1: all remaining).
class SoTriangleStripSet : public SoNonIndexedShape {
  SO_NODE_HEADER(SoTriangleStripSet);

 public:
  SoTriangleStripSet();

  SoMFLong numVertices;

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoTriangleStripSet() override;
  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;
  SbBool generateDefaultNormals(SoState *state, SoNormalBundle *bundle) override;
  SoDetail *createTriangleDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                                 const SoPrimitiveVertex *v3, SoPickedPoint *pp) override;

 private:
  // With a null bundle the strips are listed but no normals are generated.
  void buildStrips(SoState *state, StripSet &set, SoNormalBundle *bundle) override;
};

#endif
