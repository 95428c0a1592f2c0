#ifndef GLIMMORA_SONURBSPROFILE_H
#define GLIMMORA_SONURBSPROFILE_H

#include "SoMFFloat.h"
#include "SoProfile.h"

// A profile that is a NURBS curve over its coordinates as control points.
class SoNurbsProfile : public SoProfile {
  SO_NODE_HEADER(SoNurbsProfile);

 public:
  SoNurbsProfile();

  SoMFFloat knotVector;

  void getTrimCurve(SoState *state, int32_t &numPoints, float *&points, int &floatsPerVec, int32_t &numKnots,
                    float *&knots) override;
  void getVertices(SoState *state, int32_t &nVertices, SbVec2f *&vertices) override;

 protected:
  ~SoNurbsProfile() override;
};

#endif
