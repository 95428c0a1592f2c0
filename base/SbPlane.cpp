#include "SbPlane.h"

#include "SbLine.h"
#include "SbMatrix.h"

SbPlane::SbPlane(const SbVec3f &p0, const SbVec3f &p1, const SbVec3f &p2) {
  normal = (p1 - p0).cross(p2 - p0);
  normal.normalize();
  distance = normal.dot(p0);
}

SbPlane::SbPlane(const SbVec3f &n, float d) : normal(n), distance(d) { normal.normalize(); }

SbPlane::SbPlane(const SbVec3f &n, const SbVec3f &point) : normal(n) {
  normal.normalize();
  distance = normal.dot(point);
}

SbBool SbPlane::intersect(const SbLine &line, SbVec3f &intersection) const {
  const float a = normal.dot(line.getDirection());
  if (a == 0.0f) return FALSE;
  const float t = (distance - normal.dot(line.getPosition())) / a;
  intersection = line.getPosition() + line.getDirection() * t;
  return TRUE;
}

void SbPlane::transform(const SbMatrix &matrix) {
  SbVec3f point = normal * distance;
  // A normal is a covector: it transforms by the inverse transpose of the
  // point transform, or it tilts off the plane under non-uniform scale.
  const SbMatrix normalMatrix = matrix.inverse().transpose();
  SbVec3f n;
  normalMatrix.multDirMatrix(normal, n);
  n.normalize();
  matrix.multVecMatrix(point, point);
  normal = n;
  distance = point.dot(normal);
}
