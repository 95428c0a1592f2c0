#pragma once
// Directed line: position + t * direction, the direction of unit length
// (or zero when the line was set from one point twice).

#include "SbBool.h"
#include "SbVec3f.h"

class SbBox3f;

class SbLine {
 public:
  SbLine() = default;  // position and direction left unset
  SbLine(const SbVec3f &p0, const SbVec3f &p1) { setValue(p0, p1); }

  // Position p0, direction p1 - p0 normalised.
  void setValue(const SbVec3f &p0, const SbVec3f &p1);
  const SbVec3f &getPosition() const { return pos; }
  const SbVec3f &getDirection() const { return dir; }

  SbVec3f getClosestPoint(const SbVec3f &point) const;
  // FALSE (nothing written) when the lines are parallel.
  SbBool getClosestPoints(const SbLine &line2, SbVec3f &ptOnThis, SbVec3f &ptOnLine2) const;

  // Where the line enters and leaves the box. A line starting inside sets
  // only exit.
  SbBool intersect(const SbBox3f &box, SbVec3f &enter, SbVec3f &exit) const;
  // Tolerance tests: a negative angle is an absolute distance (negated), a
  // non-negative one an angle at the line's position.
  SbBool intersect(float angle, const SbBox3f &box) const;
  SbBool intersect(float angle, const SbVec3f &point) const;
  SbBool intersect(float angle, const SbVec3f &v0, const SbVec3f &v1, SbVec3f &pt) const;
  // Triangle test used by picking: hits at or behind the position do not
  // count; barycentric holds the weights of v0, v1, v2.
  SbBool intersect(const SbVec3f &v0, const SbVec3f &v1, const SbVec3f &v2, SbVec3f &pt, SbVec3f &barycentric,
                   SbBool &front) const;

 private:
  SbVec3f pos;
  SbVec3f dir;
};
