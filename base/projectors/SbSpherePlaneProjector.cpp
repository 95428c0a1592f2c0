/*
 * Returns sphere points inside the tolerance circle and points of the tolerance plane outside it.
 * Both getRotation forms classify each point as inside or outside: inside the sphere is dragged,
 * outside it rolls, and a motion across the edge is split in two there.
 */
#include "SbSpherePlaneProjector.h"

SbSpherePlaneProjector::SbSpherePlaneProjector(float edgeTolerance, SbBool orient)
    : SbSphereSectionProjector(edgeTolerance, orient) {}

SbSpherePlaneProjector::SbSpherePlaneProjector(const SbSphere &sph, float edgeTolerance, SbBool orient)
    : SbSphereSectionProjector(sph, edgeTolerance, orient) {}

SbProjector *SbSpherePlaneProjector::copy() const { return new SbSpherePlaneProjector(*this); }

SbVec3f SbSpherePlaneProjector::project(const SbVec2f &point) {
  const SbLine line = getWorkingLine(point);
  if (needSetup) setupTolerance();
  SbVec3f q;
  // Taken from the pick line itself, so an outside point stays under the pick position instead of
  // being the sphere hit moved along planeDir.
  const SbBool onPlane = tolPlane.intersect(line, q);
  SbVec3f enter, exit;
  if (sphere.intersect(line, enter, exit)) {
    const SbVec3f hit = front ? enter : exit;
    SbVec3f s;
    if (tolPlane.intersect(SbLine(hit, hit + planeDir), s) && (s - planePoint).length() < tolDist) {
      missed = FALSE;
      lastPoint = hit;
      return hit;
    }
  }
  if (!onPlane) {
    missed = TRUE;
    return lastPoint;
  }
  missed = FALSE;
  lastPoint = q;
  return q;
}

SbRotation SbSpherePlaneProjector::getRotation(const SbVec3f &p1, const SbVec3f &p2) {
  const SbBool w1 = isWithinTolerance(p1);
  const SbBool w2 = isWithinTolerance(p2);
  return getRotation(p1, w1, p2, w2);
}

SbRotation SbSpherePlaneProjector::getRotation(const SbVec3f &p1, SbBool w1, const SbVec3f &p2, SbBool w2) {
  const SbVec3f &c = sphere.getCenter();
  if (w1 && w2) return SbRotation(p1 - c, p2 - c);
  if (w1 || w2) {
    const SbVec3f e = edgePoint(w1 ? p2 : p1);
    // The edge point is passed with explicit flags, as inside for one half and outside for the
    // other, so each half uses a single rule and the recursion ends after one step.
    if (w1) return getRotation(p1, TRUE, e, TRUE) * getRotation(e, FALSE, p2, FALSE);
    return getRotation(p1, FALSE, e, FALSE) * getRotation(e, TRUE, p2, TRUE);
  }
  const SbVec3f d = p2 - p1;
  const float radius = sphere.getRadius();
  // Rolling without slipping: a movement of 1 on radius 2 turns 0.5 radians.
  const float angle = (radius == 0.0f) ? 0.0f : d.length() / radius;
  SbVec3f axis = planeDir.cross(d);
  axis.normalize();
  return SbRotation(axis, angle);
}
