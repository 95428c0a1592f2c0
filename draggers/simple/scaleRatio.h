// The factor rule shared by the scale draggers (internal, not installed).
#ifndef GLIMMORA_DRAGGERS_SCALERATIO_H
#define GLIMMORA_DRAGGERS_SCALERATIO_H

#include <cmath>

#include "SoDragger.h"

// newLength / startLength, or exactly 1 when either is within 0.0001 of
// zero; never below the draggers' minimum scale (a locater across the
// centre gives a negative ratio, raised to the minimum).
inline float draggerScaleRatio(float startLength, float newLength) {
  float f = (std::fabs(newLength) < 0.0001f || std::fabs(startLength) < 0.0001f) ? 1.0f : newLength / startLength;
  if (!std::isfinite(f)) f = 1.0f;
  if (f < SoDragger::getMinScale()) f = SoDragger::getMinScale();
  return f;
}

#endif
