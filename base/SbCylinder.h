#pragma once
// Infinite cylinder around an axis line.

#include "SbBool.h"
#include "SbLine.h"

class SbCylinder {
 public:
  // The y axis, radius 1.
  SbCylinder();
  SbCylinder(const SbLine &axis, float radius) : axis(axis), radius(radius) {}

  void setValue(const SbLine &a, float r) {
    axis = a;
    radius = r;
  }
  void setAxis(const SbLine &a) { axis = a; }
  void setRadius(float r) { radius = r; }
  const SbLine &getAxis() const { return axis; }
  float getRadius() const { return radius; }

  // The entry point of the two-point form.
  SbBool intersect(const SbLine &line, SbVec3f &intersection) const;
  // Enter is the intersection met first along the line's direction. A line
  // parallel to the axis never intersects.
  SbBool intersect(const SbLine &line, SbVec3f &enter, SbVec3f &exit) const;
  // The same against the cylinder of radius 1 around the y axis.
  static SbBool unitCylinderIntersect(const SbLine &line, SbVec3f &enter, SbVec3f &exit);

 private:
  SbLine axis;
  float radius;
};
