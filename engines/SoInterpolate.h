#ifndef GLIMMORA_SOINTERPOLATE_H
#define GLIMMORA_SOINTERPOLATE_H

#include "SoSFFloat.h"
#include "SoSubEngine.h"

// The abstract base of the interpolation engines: output is the blend of
// input0 and input1 by alpha (0 gives input0, 1 gives input1, values
// outside 0..1 extrapolate), index by index. The fields written are not
// resized: a field longer than the inputs keeps its further values.
class SoInterpolate : public SoEngine {
  SO_ENGINE_ABSTRACT_HEADER(SoInterpolate);

 public:
  // Registers this class, then the five concrete classes.
  static void initClasses();

  SoSFFloat alpha;
  SoEngineOutput output;

 protected:
  SoInterpolate();
  ~SoInterpolate() override;
};

#endif
