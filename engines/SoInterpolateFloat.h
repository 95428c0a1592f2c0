/*
 * Declares the float interpolation engine, which adds two typed inputs to the alpha and output it
 * inherits from its abstract base.
 */
#ifndef GLIMMORA_SOINTERPOLATEFLOAT_H
#define GLIMMORA_SOINTERPOLATEFLOAT_H

#include "SoMFFloat.h"
#include "SoInterpolate.h"

// Interpolates floats, linearly; output is an MFFloat.
class SoInterpolateFloat : public SoInterpolate {
  SO_ENGINE_HEADER(SoInterpolateFloat);

 public:
  SoInterpolateFloat();

  SoMFFloat input0;
  SoMFFloat input1;

 private:
  ~SoInterpolateFloat() override;
  void evaluate() override;
};

#endif
