/*
 * Finds the point of a working-space line nearest to the pick line, and the movement between two
 * such points; project only reads lastPoint, while getVector and setStartPosition store it.
 */
#include "SbLineProjector.h"

SbLineProjector::SbLineProjector() : line(SbVec3f(0, 0, 0), SbVec3f(0, 1, 0)), lastPoint(0, 0, 0) {}

SbProjector *SbLineProjector::copy() const { return new SbLineProjector(*this); }

SbVec3f SbLineProjector::project(const SbVec2f &point) {
  const SbLine working = getWorkingLine(point);
  SbVec3f onLine, onWorking;
  if (!line.getClosestPoints(working, onLine, onWorking)) {
    missed = TRUE;
    return lastPoint;
  }
  missed = FALSE;
  return onLine;
}

SbVec3f SbLineProjector::getVector(const SbVec2f &p1, const SbVec2f &p2) {
  const SbVec3f r1 = project(p1);
  const SbVec3f r2 = project(p2);
  lastPoint = r2;
  return r2 - r1;
}

SbVec3f SbLineProjector::getVector(const SbVec2f &p) {
  const SbVec3f v = project(p);
  // A missed projection returns lastPoint, so the movement is then zero.
  const SbVec3f d = v - lastPoint;
  lastPoint = v;
  return d;
}
