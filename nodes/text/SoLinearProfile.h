/*
 * Declares the profile node that answers SoProfile's queries for a trim curve and for plain
 * vertices.
 */
#ifndef GLIMMORA_SOLINEARPROFILE_H
#define GLIMMORA_SOLINEARPROFILE_H

#include "SoProfile.h"

// A profile that joins its coordinates with straight segments.
class SoLinearProfile : public SoProfile {
  SO_NODE_HEADER(SoLinearProfile);

 public:
  SoLinearProfile();

  void getTrimCurve(SoState *state, int32_t &numPoints, float *&points, int &floatsPerVec, int32_t &numKnots,
                    float *&knots) override;
  // SoOutlineFontCache frees the returned array with delete[], so it must come from new[].
  void getVertices(SoState *state, int32_t &nVertices, SbVec2f *&vertices) override;

 protected:
  ~SoLinearProfile() override;
};

#endif
