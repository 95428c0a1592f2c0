/*
 * Projects a point onto the cylinder where the hit falls in the strip around planeLine, tolDist to
 * each side, and onto tolPlane elsewhere. getRotation turns two such points into a rotation,
 * splitting the move at the strip's edges so that each part is handled either wholly on the
 * cylinder or wholly on the plane.
 */
#include "SbCylinderPlaneProjector.h"

SbCylinderPlaneProjector::SbCylinderPlaneProjector(float edgeTolerance, SbBool orient)
    : SbCylinderSectionProjector(edgeTolerance, orient) {}

SbCylinderPlaneProjector::SbCylinderPlaneProjector(const SbCylinder &cyl, float edgeTolerance, SbBool orient)
    : SbCylinderSectionProjector(cyl, edgeTolerance, orient) {}

SbProjector *SbCylinderPlaneProjector::copy() const { return new SbCylinderPlaneProjector(*this); }

SbVec3f SbCylinderPlaneProjector::project(const SbVec2f &point) {
  const SbLine line = getWorkingLine(point);
  if (needSetup) setupTolerance();
  SbVec3f q;
  const SbBool onPlane = tolPlane.intersect(line, q);
  SbVec3f enter, exit;
  if (cylinder.intersect(line, enter, exit)) {
    const SbVec3f hit = front ? enter : exit;
    SbVec3f s;
    if (tolPlane.intersect(SbLine(hit, hit + planeDir), s) && (s - planeLine.getClosestPoint(s)).length() < tolDist) {
      missed = FALSE;
      lastPoint = hit;
      return hit;
    }
  }
  // Neither the strip nor the plane was hit: repeat the last point so that the result does not
  // jump.
  if (!onPlane) {
    missed = TRUE;
    return lastPoint;
  }
  missed = FALSE;
  lastPoint = q;
  return q;
}

SbVec3f SbCylinderPlaneProjector::edgePoint(const SbVec3f &point) const {
  const SbVec3f k = planeLine.getClosestPoint(point);
  SbVec3f off = point - k;
  off.normalize();
  return k + off * tolDist;
}

SbRotation SbCylinderPlaneProjector::getRotation(const SbVec3f &p1, const SbVec3f &p2) {
  const SbBool w1 = isWithinTolerance(p1);
  const SbBool w2 = isWithinTolerance(p2);
  return getRotation(p1, w1, p2, w2);
}

// The flags are passed along, not tested again, because an edge point lies right on the limit and
// must count as inside for one part and outside for the next.
SbRotation SbCylinderPlaneProjector::getRotation(const SbVec3f &p1, SbBool w1, const SbVec3f &p2, SbBool w2) {
  if (w1 && w2) return SbCylinderSectionProjector::getRotation(p1, p2);
  if (w1 || w2) {
    const SbVec3f e = edgePoint(w1 ? p2 : p1);
    if (w1) return getRotation(p1, TRUE, e, TRUE) * getRotation(e, FALSE, p2, FALSE);
    return getRotation(p1, FALSE, e, FALSE) * getRotation(e, TRUE, p2, TRUE);
  }
  const SbVec3f r1 = p1 - planeLine.getClosestPoint(p1);
  const SbVec3f r2 = p2 - planeLine.getClosestPoint(p2);
  if (r1.dot(r2) < 0.0f) {
    const SbVec3f e1 = edgePoint(p1), e2 = edgePoint(p2);
    return getRotation(p1, FALSE, e1, FALSE) * getRotation(e1, TRUE, e2, TRUE) * getRotation(e2, FALSE, p2, FALSE);
  }
  const float radius = cylinder.getRadius();
  // Rolling without slipping: with radius 2, moving from 3 to 5 straight out gives 2 / 2 = 1
  // radian, and moving back gives -1.
  const float angle = (radius == 0.0f) ? 0.0f : (r2 - r1).length() / radius;
  const SbVec3f axis = planeDir.cross(r1);
  return SbRotation(axis, r2.length() > r1.length() ? angle : -angle);
}
