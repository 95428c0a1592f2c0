#pragma once
// Sphere given by center and radius.

#include "SbBool.h"
#include "SbVec3f.h"

class SbBox3f;
class SbLine;

class SbSphere {
 public:
  SbSphere() = default;  // center and radius left unset
  SbSphere(const SbVec3f &center, float radius) : center(center), radius(radius) {}

  void setValue(const SbVec3f &c, float r) {
    center = c;
    radius = r;
  }
  void setCenter(const SbVec3f &c) { center = c; }
  void setRadius(float r) { radius = r; }
  const SbVec3f &getCenter() const { return center; }
  float getRadius() const { return radius; }

  // Center = the box's center, radius = half its diagonal.
  void circumscribe(const SbBox3f &box);

  // First intersection at or ahead of the line's position.
  SbBool intersect(const SbLine &line, SbVec3f &intersection) const;
  // Both intersections of the (whole) line, in the line's direction.
  SbBool intersect(const SbLine &line, SbVec3f &enter, SbVec3f &exit) const;

 private:
  SbVec3f center;
  float radius;
};
