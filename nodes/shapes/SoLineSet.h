/*
 * Declares a line shape that keeps only its counts as a field and derives the polylines from them
 * on each draw or primitive pass.
 */
#ifndef GLIMMORA_SOLINESET_H
#define GLIMMORA_SOLINESET_H

#include "SoMFLong.h"
#include "SoNonIndexedShape.h"

// Polylines of consecutive coordinates: polyline k takes the next
// numVertices[k] coordinates from startIndex on (-1: all remaining).
class SoLineSet : public SoNonIndexedShape {
  SO_NODE_HEADER(SoLineSet);

 public:
  SoLineSet();

  // With startIndex 1, counts 2, 3, -1 and 10 coordinates, the polylines are 1 to 2, 3 to 5 and 6
  // to 9.
  SoMFLong numVertices;

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoLineSet() override;
  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;

 private:
  void buildLines(SoState *state, PolyList &lines, ValueSource &material, ValueSource &normal);
  SbBool wouldGenerateNormals(SoState *state);
  SoDetail *createLineSegmentDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                                    SoPickedPoint *pp) override;
};

#endif
