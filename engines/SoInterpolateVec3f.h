#ifndef GLIMMORA_SOINTERPOLATEVEC3F_H
#define GLIMMORA_SOINTERPOLATEVEC3F_H

#include "SoMFVec3f.h"
#include "SoInterpolate.h"

// Interpolates 3D vectors, linearly; output is an MFVec3f.
class SoInterpolateVec3f : public SoInterpolate {
  SO_ENGINE_HEADER(SoInterpolateVec3f);

 public:
  SoInterpolateVec3f();

  SoMFVec3f input0;
  SoMFVec3f input1;

 private:
  ~SoInterpolateVec3f() override;
  void evaluate() override;
};

#endif
