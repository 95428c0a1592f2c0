#ifndef GLIMMORA_SOINTERPOLATEVEC2F_H
#define GLIMMORA_SOINTERPOLATEVEC2F_H

#include "SoMFVec2f.h"
#include "SoInterpolate.h"

// Interpolates 2D vectors, linearly; output is an MFVec2f.
class SoInterpolateVec2f : public SoInterpolate {
  SO_ENGINE_HEADER(SoInterpolateVec2f);

 public:
  SoInterpolateVec2f();

  SoMFVec2f input0;
  SoMFVec2f input1;

 private:
  ~SoInterpolateVec2f() override;
  void evaluate() override;
};

#endif
