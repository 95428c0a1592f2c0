/*
 * Maps a pick line to a cap of the sphere, or to the plane through the cap's rim when it falls
 * outside. setupTolerance caches that plane, and project and isWithinTolerance refresh it on
 * demand. getRotation drags the sphere for inside points and spins it about planeDir when both
 * points are outside.
 */
#include "SbSphereSectionProjector.h"

#include <cmath>

SbSphereSectionProjector::SbSphereSectionProjector(float edgeTolerance, SbBool orient)
    : SbSphereSectionProjector(SbSphere(SbVec3f(0, 0, 0), 1.0f), edgeTolerance, orient) {}

SbSphereSectionProjector::SbSphereSectionProjector(const SbSphere &sph, float edgeTolerance, SbBool orient)
    : SbSphereProjector(sph, orient),
      tolerance(0),
      tolDist(0),
      radialFactor(0),
      planePoint(0, 0, 0),
      planeDir(0, 0, 1),
      planeDist(0),
      tolPlane(SbVec3f(0, 0, 1), 0.0f) {
  setTolerance(edgeTolerance);
}

SbProjector *SbSphereSectionProjector::copy() const { return new SbSphereSectionProjector(*this); }

void SbSphereSectionProjector::setTolerance(float edgeTolerance) {
  tolerance = edgeTolerance;
  needSetup = TRUE;
}

void SbSphereSectionProjector::setupTolerance() {
  const SbVec3f &c = sphere.getCenter();
  planeDir = getEyeDirection(c, orientToEye);
  if (orientToEye) planeDir.normalize();
  const float r = sphere.getRadius();
  tolDist = r * tolerance;
  // The plane cuts the sphere in a circle of radius tolDist around planePoint: r = 1 and tolerance
  // 0.6 give tolDist 0.6 and planeDist 0.8.
  planeDist = static_cast<float>(std::sqrt(static_cast<double>(r * r - tolDist * tolDist)));
  if (!front) planeDir.negate();
  planePoint = c + planeDir * planeDist;
  tolPlane = SbPlane(planeDir, planePoint);
  needSetup = FALSE;
}

SbBool SbSphereSectionProjector::isWithinTolerance(const SbVec3f &point) {
  if (needSetup) setupTolerance();
  SbVec3f onPlane;
  if (!tolPlane.intersect(SbLine(point, point + planeDir), onPlane)) return FALSE;
  // The margin makes points on the rim count as outside despite rounding; for radius 1 and
  // tolerance 0.9 the limit is 0.899.
  return static_cast<double>((onPlane - planePoint).length()) < static_cast<double>(tolDist) - 0.001;
}

SbVec3f SbSphereSectionProjector::project(const SbVec2f &point) {
  SbLine line = getWorkingLine(point);
  if (needSetup) setupTolerance();
  SbVec3f enter, exit, hit;
  const SbBool hitSphere = sphere.intersect(line, enter, exit);
  if (hitSphere) {
    hit = front ? enter : exit;
    line.setValue(hit, hit + planeDir);
  }
  SbVec3f s;
  if (!tolPlane.intersect(line, s)) {
    missed = TRUE;
    return lastPoint;
  }
  const SbVec3f result = (hitSphere && (s - planePoint).length() < tolDist) ? hit : s;
  missed = FALSE;
  lastPoint = result;
  return result;
}

SbVec3f SbSphereSectionProjector::edgePoint(const SbVec3f &q) const {
  // q is the fallback if the intersection writes nothing.
  SbVec3f e = q;
  sphere.intersect(SbLine(planePoint, q), e);
  return e;
}

SbRotation SbSphereSectionProjector::getRotation(const SbVec3f &p1, const SbVec3f &p2) {
  const SbBool w1 = isWithinTolerance(p1);
  const SbBool w2 = isWithinTolerance(p2);
  const SbVec3f &c = sphere.getCenter();
  if (w1 && w2) return SbRotation(p1 - c, p2 - c);
  // The outside point is replaced by its edge point, so movement beyond the rim adds no further
  // drag. The isWithinTolerance calls above have already refreshed the planePoint that edgePoint
  // reads.
  if (w1) return SbRotation(p1 - c, edgePoint(p2) - c);
  if (w2) return SbRotation(edgePoint(p1) - c, p2 - c);

  const SbVec3f &P = planePoint;
  SbVec3f axis;
  float angle;
  SbRotation(p1 - P, p2 - P).getValue(axis, angle);
  // Both points lie around P in the plane, so the axis is snapped to planeDir or its opposite to
  // remove rounding.
  const SbVec3f spinAxis = (axis.dot(planeDir) > 0.0f) ? planeDir : -planeDir;
  const SbRotation spin(spinAxis, angle);
  // Radial movement as a fraction of the radius: going from 2 to 2.5 from P on radius 2 gives
  // 0.25, tilting by 0.25 times radialFactor. The initial factor of 0 leaves only the spin.
  const float d = ((p2 - P).length() - (p1 - P).length()) / sphere.getRadius();
  if (std::fabs(d) < 1e-6f || std::fabs(d) > 1.0f) return spin;
  SbVec3f tiltAxis = planeDir.cross(p1 - P);
  tiltAxis.normalize();
  return spin * SbRotation(tiltAxis, radialFactor * d);
}
