/*
 * Fits a sphere around a box and intersects it with lines by solving a quadratic in the distance t
 * along the line; both intersect methods share one discriminant helper.
 */
#include "SbSphere.h"

#include <cmath>

#include "SbBox3f.h"
#include "SbLine.h"

void SbSphere::circumscribe(const SbBox3f &box) {
  center = (box.getMin() + box.getMax()) * 0.5f;
  radius = (box.getMax() - center).length();
}

namespace {

// Discriminant of |pos + t dir - center|^2 = r^2 with b = 2 dir . (pos - center).
inline float discriminant(const SbLine &line, const SbVec3f &center, float radius, float &b) {
  // The quadratic's leading coefficient is taken as 1, so the line's direction must have unit
  // length.
  const SbVec3f v = line.getPosition() - center;
  b = 2.0f * line.getDirection().dot(v);
  const float c = v.dot(v) - radius * radius;
  return static_cast<float>(static_cast<double>(b) * b - 4.0 * c);
}

}  // namespace

SbBool SbSphere::intersect(const SbLine &line, SbVec3f &enter, SbVec3f &exit) const {
  float b;
  const float disc = discriminant(line, center, radius, b);
  if (disc < 0.0f) return FALSE;
  const double root = std::sqrt(static_cast<double>(disc));
  // For a unit sphere at the origin and a line from (0, 0, -3) along +z, b = -6 and disc = 4, so
  // t0 = 2 and t1 = 4.
  const float t0 = static_cast<float>((-b - root) / 2.0);
  const float t1 = static_cast<float>((root - b) / 2.0);
  enter = line.getPosition() + line.getDirection() * t0;
  exit = line.getPosition() + line.getDirection() * t1;
  return TRUE;
}

SbBool SbSphere::intersect(const SbLine &line, SbVec3f &intersection) const {
  float b;
  const float disc = discriminant(line, center, radius, b);
  if (disc < 0.0f) return FALSE;
  const double root = std::sqrt(static_cast<double>(disc));
  float t = static_cast<float>((-b - root) / 2.0);
  // A negative near root means the line starts inside or past the sphere, so the far root decides.
  if (t < 0.0f) {
    t = static_cast<float>((root - b) / 2.0);
    if (t < 0.0f) return FALSE;
  }
  intersection = line.getPosition() + line.getDirection() * t;
  return TRUE;
}
