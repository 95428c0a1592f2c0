#pragma once
// Oriented plane: the points p with normal . p = distance; the normal is
// of unit length (or zero for degenerate input).

#include "SbBool.h"
#include "SbVec3f.h"

class SbLine;
class SbMatrix;

class SbPlane {
 public:
  SbPlane() = default;  // normal and distance left unset
  // Normal (p1 - p0) x (p2 - p0), through p0.
  SbPlane(const SbVec3f &p0, const SbVec3f &p1, const SbVec3f &p2);
  SbPlane(const SbVec3f &normal, float distance);
  SbPlane(const SbVec3f &normal, const SbVec3f &point);

  void offset(float d) { distance += d; }
  // FALSE when the line is parallel; hits behind the line's position count.
  SbBool intersect(const SbLine &line, SbVec3f &intersection) const;
  // Moves the plane by the matrix; the normal goes through the inverse
  // transpose so that it stays perpendicular under non-uniform scale.
  void transform(const SbMatrix &matrix);
  // Points on the plane count as inside.
  SbBool isInHalfSpace(const SbVec3f &point) const { return point.dot(normal) >= distance; }

  const SbVec3f &getNormal() const { return normal; }
  float getDistanceFromOrigin() const { return distance; }

  friend int operator==(const SbPlane &a, const SbPlane &b) { return a.distance == b.distance && a.normal == b.normal; }
  friend int operator!=(const SbPlane &a, const SbPlane &b) { return !(a == b); }

 private:
  SbVec3f normal;
  float distance;
};
