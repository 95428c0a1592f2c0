#ifndef GLIMMORA_SOPROFILE_H
#define GLIMMORA_SOPROFILE_H

#include <cstdint>
#include <vector>

#include "SbVec2f.h"
#include "SoMFLong.h"
#include "SoSFEnum.h"
#include "SoSubNode.h"

class SoState;

// A 2D curve that later shapes read from the state: 3D text sweeps its
// sides along the first current profile, NURBS surfaces trim with them.
class SoProfile : public SoNode {
  SO_NODE_ABSTRACT_HEADER(SoProfile);

 public:
  enum Profile { START_FIRST = 0, START_NEW = 1, ADD_TO_CURRENT = 2 };

  SoMFLong index;
  SoSFEnum linkage;

  // The profile as a trimming curve: new point and knot arrays the caller
  // frees (delete[]); floatsPerVec is 2 for 2D coordinates, 3 for (x, y, w).
  virtual void getTrimCurve(SoState *state, int32_t &numPoints, float *&points, int &floatsPerVec, int32_t &numKnots,
                            float *&knots) = 0;
  // The profile as a 2D polyline: a new array the caller frees (delete[]),
  // null with no vertices.
  virtual void getVertices(SoState *state, int32_t &nVertices, SbVec2f *&vertices) = 0;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  SoProfile();
  ~SoProfile() override;

  // The coordinate indices this profile uses, given m current coordinates:
  // [-1] stands for all of them in order; explicit indices ending in -1 give
  // those indices, then the coordinates after the last of them; indices
  // outside 0..m-1 are skipped.
  std::vector<int32_t> getIndices(int32_t numCoords) const;
};

#endif
