#pragma once
// Axis-aligned 3D box of floats. Empty when max.x < min.x.

#include "SbBool.h"
#include "SbVec3f.h"

class SbMatrix;

class SbBox3f {
 public:
  SbBox3f() { makeEmpty(); }
  SbBox3f(float xmin, float ymin, float zmin, float xmax, float ymax, float zmax)
      : min(xmin, ymin, zmin), max(xmax, ymax, zmax) {}
  SbBox3f(const SbVec3f &min, const SbVec3f &max) : min(min), max(max) {}

  const SbVec3f &getMin() const { return min; }
  const SbVec3f &getMax() const { return max; }
  SbVec3f &getMin() { return min; }
  SbVec3f &getMax() { return max; }
  void setBounds(float xmin, float ymin, float zmin, float xmax, float ymax, float zmax) {
    min.setValue(xmin, ymin, zmin);
    max.setValue(xmax, ymax, zmax);
  }
  void setBounds(const SbVec3f &newMin, const SbVec3f &newMax) {
    min = newMin;
    max = newMax;
  }
  void getBounds(SbVec3f &outMin, SbVec3f &outMax) const {
    outMin = min;
    outMax = max;
  }
  void getSize(float &dx, float &dy, float &dz) const {
    dx = max[0] - min[0];
    dy = max[1] - min[1];
    dz = max[2] - min[2];
  }

  // min = FLT_MAX and max = -FLT_MAX in every coordinate.
  void makeEmpty();
  SbBool isEmpty() const { return max[0] < min[0]; }
  SbBool hasVolume() const { return max[0] > min[0] && max[1] > min[1] && max[2] > min[2]; }

  void extendBy(const SbVec3f &pt);
  void extendBy(const SbBox3f &box);
  // Inclusive: points on a face and boxes that only touch intersect.
  SbBool intersect(const SbVec3f &pt) const;
  SbBool intersect(const SbBox3f &box) const;

  // (min + max) / 2, computed in double precision.
  SbVec3f getCenter() const;
  // 0 for an empty box.
  float getVolume() const;
  // Extent of the eight corners along the (normalised) direction.
  void getSpan(const SbVec3f &direction, float &dMin, float &dMax) const;
  // Replaces the box by the axis-aligned box around its transformed corners.
  void transform(const SbMatrix &m);
  SbVec3f getClosestPoint(const SbVec3f &point) const;

  friend int operator==(const SbBox3f &a, const SbBox3f &b) { return a.min == b.min && a.max == b.max; }
  friend int operator!=(const SbBox3f &a, const SbBox3f &b) { return !(a == b); }

 protected:
  SbVec3f min, max;
};
