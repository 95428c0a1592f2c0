#ifndef GLIMMORA_SOINDEXEDLINESET_H
#define GLIMMORA_SOINDEXEDLINESET_H

#include "SoIndexedShape.h"

// Polylines through indexed coordinates, separated by -1; drawn unlit
// when lighting is on and the state lacks normals.
class SoIndexedLineSet : public SoIndexedShape {
  SO_NODE_HEADER(SoIndexedLineSet);

 public:
  SoIndexedLineSet();

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoIndexedLineSet() override;
  void generatePrimitives(SoAction *action) override;

 private:
  void buildLines(SoState *state, PolyList &lines, ValueSource &material, ValueSource &normal);
  SbBool wouldGenerateNormals(SoState *state);
  SoDetail *createLineSegmentDetail(SoRayPickAction *action, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                                    SoPickedPoint *pp) override;
};

#endif
