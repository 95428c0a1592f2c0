/*
 * Intersects a line with an infinite cylinder by moving the problem to the cylinder of radius 1
 * around the y axis. The line is shifted, rotated and scaled, a quadratic is solved there, and the
 * two points are carried back. A miss leaves the caller's points unwritten.
 */
#include "SbCylinder.h"

#include <cmath>

#include "SbMatrix.h"
#include "SbRotation.h"

SbCylinder::SbCylinder() : axis(SbVec3f(0, 0, 0), SbVec3f(0, 1, 0)), radius(1.0f) {}

SbBool SbCylinder::intersect(const SbLine &line, SbVec3f &intersection) const {
  SbVec3f exit;
  return intersect(line, intersection, exit);
}

SbBool SbCylinder::intersect(const SbLine &line, SbVec3f &enter, SbVec3f &exit) const {
  const SbRotation toY(axis.getDirection(), SbVec3f(0, 1, 0));
  SbMatrix m, scale;
  toY.getValue(m);
  scale.setScale(static_cast<float>(1.0 / radius));
  // multRight makes the scale act after the rotation. m holds no translation, so the axis position
  // is subtracted before and added back after.
  m.multRight(scale);

  const SbVec3f &origin = axis.getPosition();
  const SbVec3f movedPos = line.getPosition() - origin;
  SbLine moved(movedPos, movedPos + line.getDirection());
  SbLine unitLine;
  m.multLineMatrix(moved, unitLine);

  SbVec3f en, ex;
  if (!unitCylinderIntersect(unitLine, en, ex)) return FALSE;
  // Points are mapped back rather than distances, because multLineMatrix renormalises the
  // direction.
  const SbMatrix back = m.inverse();
  back.multVecMatrix(en, enter);
  back.multVecMatrix(ex, exit);
  enter += origin;
  exit += origin;
  return TRUE;
}

SbBool SbCylinder::unitCylinderIntersect(const SbLine &line, SbVec3f &enter, SbVec3f &exit) {
  const SbVec3f &p = line.getPosition();
  const SbVec3f &d = line.getDirection();
  const float A = d[0] * d[0] + d[2] * d[2];
  // A line parallel to the axis (or without direction) has no separate
  // entry and exit; the quadratic below would divide by zero.
  if (A == 0.0f) return FALSE;
  const double B = 2.0 * static_cast<double>(p[0] * d[0] + p[2] * d[2]);
  const float K = p[0] * p[0] + p[2] * p[2] - 1.0f;
  const float disc = static_cast<float>(B * B - 4.0 * A * K);
  if (disc < 0.0f) return FALSE;
  const double s = std::sqrt(static_cast<double>(disc));
  double t1, t2;
  // Each branch adds terms of like sign, so no digits cancel, and gets the other root from the
  // product K / A. From (-3, 0, 0) along +x, B = -6, K = 8 and s = 2 give t = 2 and 4.
  if (B > 0.0) {
    t1 = -(s + B) / (2.0 * A);
    t2 = -2.0 * K / (s + B);
  } else if (s - B == 0.0) {
    t1 = t2 = 0.0;  // tangent at the line's position: both roots are 0
  } else {
    t1 = 2.0 * K / (s - B);
    t2 = (s - B) / (2.0 * A);
  }
  const float tmin = static_cast<float>(t1 < t2 ? t1 : t2);
  const float tmax = static_cast<float>(t1 < t2 ? t2 : t1);
  enter = p + d * tmin;
  exit = p + d * tmax;
  return TRUE;
}
