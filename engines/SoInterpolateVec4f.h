#ifndef GLIMMORA_SOINTERPOLATEVEC4F_H
#define GLIMMORA_SOINTERPOLATEVEC4F_H

#include "SoMFVec4f.h"
#include "SoInterpolate.h"

// Interpolates 4D vectors, linearly; output is an MFVec4f.
class SoInterpolateVec4f : public SoInterpolate {
  SO_ENGINE_HEADER(SoInterpolateVec4f);

 public:
  SoInterpolateVec4f();

  SoMFVec4f input0;
  SoMFVec4f input1;

 private:
  ~SoInterpolateVec4f() override;
  void evaluate() override;
};

#endif
