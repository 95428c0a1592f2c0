// The factor rule shared by the scale draggers (internal, not installed).
#ifndef GLIMMORA_DRAGGERS_SCALERATIO_H
#define GLIMMORA_DRAGGERS_SCALERATIO_H

#include <cmath>

#include "SbVec3f.h"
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

// The uniform factor for a locater that went from startVector to
// newVector, both measured from the scaling centre: the ratio of their
// lengths, the new length counting as negative once the locater has
// crossed to the other side of the centre.
inline float draggerUniformScaleRatio(const SbVec3f &startVector, const SbVec3f &newVector) {
  const float startLength = startVector.length();
  float newLength = newVector.length();
  if (startVector.dot(newVector) < 0.0f) newLength = -newLength;
  return draggerScaleRatio(startLength, newLength);
}

#endif
