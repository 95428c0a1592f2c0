#ifndef GLIMMORA_SOTRANSFORMVEC3F_H
#define GLIMMORA_SOTRANSFORMVEC3F_H

#include "SoMFMatrix.h"
#include "SoMFVec3f.h"
#include "SoSubEngine.h"

// Transforms vectors by matrices (row vectors times the matrix), index by
// index: point with the translation and the homogeneous division,
// direction by the upper 3x3 part only, normalDirection that direction
// normalised (all MFVec3f).
class SoTransformVec3f : public SoEngine {
  SO_ENGINE_HEADER(SoTransformVec3f);

 public:
  SoTransformVec3f();

  SoMFVec3f vector;
  SoMFMatrix matrix;

  SoEngineOutput point;
  SoEngineOutput direction;
  SoEngineOutput normalDirection;

 private:
  ~SoTransformVec3f() override;
  void evaluate() override;
};

#endif
