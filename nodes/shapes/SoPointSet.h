#ifndef GLIMMORA_SOPOINTSET_H
#define GLIMMORA_SOPOINTSET_H

#include "SoNonIndexedShape.h"

// numPoints consecutive coordinates from startIndex on (-1: all
// remaining) drawn as points.
class SoPointSet : public SoNonIndexedShape {
  SO_NODE_HEADER(SoPointSet);

 public:
  SoPointSet();

  SoSFLong numPoints;

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoPointSet() override;
  void generatePrimitives(SoAction *action) override;
  void computeBBox(SoAction *action, SbBox3f &box, SbVec3f &center) override;
  SoDetail *createPointDetail(SoRayPickAction *action, const SoPrimitiveVertex *v, SoPickedPoint *pp) override;

 private:
  // First coordinate and number of points, within the coordinates.
  void getRange(SoState *state, int32_t &first, int32_t &count) const;
  // Whether the state lacks the normals lighting would need.
  SbBool normalsMissing(SoState *state, int32_t first, int32_t count) const;
};

#endif
