#ifndef GLIMMORA_SOINTERPOLATEROTATION_H
#define GLIMMORA_SOINTERPOLATEROTATION_H

#include "SoMFRotation.h"
#include "SoInterpolate.h"

// Interpolates rotations, spherically along the shorter arc; output is an MFRotation.
class SoInterpolateRotation : public SoInterpolate {
  SO_ENGINE_HEADER(SoInterpolateRotation);

 public:
  SoInterpolateRotation();

  SoMFRotation input0;
  SoMFRotation input1;

 private:
  ~SoInterpolateRotation() override;
  void evaluate() override;
};

#endif
