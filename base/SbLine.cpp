/*
 * Finds closest points and hits between a line and triangles, boxes, points or segments. The unit
 * direction lets dot products serve directly as distances along the line. The box test runs the
 * triangle test over twelve triangles, and the toleranced box test enlarges the box and reuses it.
 * The segment test builds on getClosestPoints.
 */
#include "SbLine.h"

#include <cmath>

#include "SbBox3f.h"

void SbLine::setValue(const SbVec3f &p0, const SbVec3f &p1) {
  pos = p0;
  dir = p1 - p0;
  dir.normalize();
}

SbVec3f SbLine::getClosestPoint(const SbVec3f &point) const { return pos + dir * (point - pos).dot(dir); }

SbBool SbLine::getClosestPoints(const SbLine &line2, SbVec3f &ptOnThis, SbVec3f &ptOnLine2) const {
  const SbVec3f &p1 = pos, &d1 = dir;
  const SbVec3f &p2 = line2.pos, &d2 = line2.dir;
  const float d1d2 = d1.dot(d2);
  const float d2d1 = d2.dot(d1);
  const float d1d1 = d1.dot(d1);
  const float d2d2 = d2.dot(d2);
  // For unit directions c is minus the squared sine of the angle between them. The x axis against
  // a line along y through (2, 0, 3) has a1 = -2, a2 = 0 and c = -1, so s = 2 and t = 0.
  const float c = d1d2 * d2d1 - d1d1 * d2d2;
  if (c == 0.0f) return FALSE;
  const float a1 = d1.dot(p1) - d1.dot(p2);
  const float a2 = d2.dot(p1) - d2.dot(p2);
  const float s = (a1 * d2d2 - d1d2 * a2) / c;
  const float t = (a1 * d2d1 - d1d1 * a2) / c;
  ptOnThis = p1 + d1 * s;
  ptOnLine2 = p2 + d2 * t;
  return TRUE;
}

SbBool SbLine::intersect(const SbVec3f &v0, const SbVec3f &v1, const SbVec3f &v2, SbVec3f &pt, SbVec3f &barycentric,
                         SbBool &front) const {
  // This order of factors points n to the side from which v0, v1, v2 run clockwise; boxTriangles
  // and front depend on it.
  SbVec3f n = (v2 - v1).cross(v1 - v0);
  if (n.normalize() < 1e-10f) return FALSE;
  const float d = dir.dot(n);
  if (d > -1e-10f && d < 1e-10f) return FALSE;
  const float t = n.dot(v0 - pos) / d;
  if (!(t > 0.0f)) return FALSE;
  const SbVec3f hit = pos + dir * t;

  // Drops the axis along which the normal is largest, so that the projected triangle keeps the
  // most area.
  int u, v;
  const float nx = std::fabs(n[0]), ny = std::fabs(n[1]), nz = std::fabs(n[2]);
  if (nx > ny && nx > nz) {
    u = 1;
    v = 2;
  } else if (ny > nz) {
    u = 2;
    v = 0;
  } else {
    u = 0;
    v = 1;
  }
  // Solves q = alpha * a + beta * b in that plane. Corners (0, 0, 0), (4, 0, 0), (0, 4, 0) and the
  // hit (1, 2, 0) give beta 0.5, alpha 0.25 and the weights 0.25, 0.25, 0.5.
  const float qu = hit[u] - v0[u], qv = hit[v] - v0[v];
  const float au = v1[u] - v0[u], av = v1[v] - v0[v];
  const float bu = v2[u] - v0[u], bv = v2[v] - v0[v];
  float alpha, beta;
  // The other branch divides by au, so a value near 0 needs its own solution.
  if (au > -1e-10f && au < 1e-10f) {
    beta = qu / bu;
    alpha = (qv - beta * bv) / av;
  } else {
    beta = (qv * au - qu * av) / (bv * au - bu * av);
    alpha = (qu - beta * bu) / au;
  }
  // Written as negations so that a NaN is rejected too; points on an edge count as hits.
  if (!(beta >= 0.0f && beta <= 1.0f)) return FALSE;
  if (!(alpha >= 0.0f)) return FALSE;
  if (!(alpha + beta <= 1.0f)) return FALSE;

  barycentric.setValue(static_cast<float>(1.0 - static_cast<double>(alpha + beta)), alpha, beta);
  front = (d < 0.0f);
  pt = hit;
  return TRUE;
}

namespace {

// Corner i: bit 0 set takes the minimum x, clear the maximum; bits 1 and 2
// likewise for y and z.
inline SbVec3f corner(const SbVec3f &min, const SbVec3f &max, int i) {
  return SbVec3f((i & 1) ? min[0] : max[0], (i & 2) ? min[1] : max[1], (i & 4) ? min[2] : max[2]);
}

// Two triangles per face, each with its normal (as the triangle test forms
// it) pointing out of the box.
const int boxTriangles[12][3] = {
    {2, 1, 0}, {2, 3, 1},  // maximum z
    {4, 5, 6}, {6, 5, 7},  // minimum z
    {0, 6, 2}, {0, 4, 6},  // maximum x
    {1, 3, 7}, {1, 7, 5},  // minimum x
    {1, 4, 0}, {1, 5, 4},  // maximum y
    {2, 7, 3}, {2, 6, 7},  // minimum y
};

}  // namespace

SbBool SbLine::intersect(const SbBox3f &box, SbVec3f &enter, SbVec3f &exit) const {
  const SbVec3f &min = box.getMin(), &max = box.getMax();
  if (max[0] < min[0]) return FALSE;

  const SbVec3f center = box.getCenter();
  const SbVec3f toLine = getClosestPoint(center) - center;
  const SbVec3f diag = max - min;
  // Skips the twelve triangle tests when the line misses the sphere through the corners. A cube of
  // side 2 has a squared limit of 0.25 * 12 = 3.
  if (toLine.dot(toLine) > 0.25f * diag.dot(diag)) return FALSE;

  SbVec3f corners[8];
  for (int i = 0; i < 8; i++) corners[i] = corner(min, max, i);
  SbBool hit = FALSE;
  for (const auto &tri : boxTriangles) {
    SbVec3f pt, bary;
    SbBool front;
    if (intersect(corners[tri[0]], corners[tri[1]], corners[tri[2]], pt, bary, front)) {
      // The normals point outward, so a line running against one is entering.
      if (front)
        enter = pt;
      else
        exit = pt;
      hit = TRUE;
    }
  }
  return hit;
}

SbBool SbLine::intersect(float angle, const SbBox3f &box) const {
  const SbVec3f &min = box.getMin(), &max = box.getMax();
  if (max[0] < min[0]) return FALSE;
  float tol;
  if (angle < 0.0f) {
    tol = -angle;
  } else {
    const double tanAngle = std::tan(static_cast<double>(angle));
    tol = 0.0f;
    for (int i = 0; i < 8; i++) {
      const float d = static_cast<float>((corner(min, max, i) - pos).length() * tanAngle);
      // The corner needing the largest margin sets it for the whole box.
      if (d > tol) tol = d;
    }
  }
  const SbVec3f grow(tol, tol, tol);
  SbBox3f bigger(min - grow, max + grow);
  SbVec3f enter, exit;
  return intersect(bigger, enter, exit);
}

SbBool SbLine::intersect(float angle, const SbVec3f &point) const {
  const SbVec3f v = point - pos;
  const float t = v.dot(dir);
  if (!(t > 0.0f)) return FALSE;
  // Rounding can make the squared distance slightly negative for a point
  // on the line; that is a distance of 0.
  float sq = v.dot(v) - t * t;
  if (sq < 0.0f) sq = 0.0f;
  const float dist = std::sqrt(sq);
  if (angle < 0.0f) return dist < -angle;
  // dist / t is the tangent, compared with the angle itself; at 0.1 radians the tangent is 0.1003.
  return dist / t < angle;
}

SbBool SbLine::intersect(float angle, const SbVec3f &v0, const SbVec3f &v1, SbVec3f &pt) const {
  SbLine segLine(v0, v1);
  SbVec3f onThis, onSeg;
  if (!getClosestPoints(segLine, onThis, onSeg)) return FALSE;
  if ((onSeg - v0).dot(v1 - v0) < 0.0f)
    onSeg = v0;
  else if ((onSeg - v1).dot(v0 - v1) < 0.0f)
    onSeg = v1;
  // Written before the tolerance is tested, so pt can change even when the result is FALSE.
  pt = onSeg;
  const float dist = (onThis - onSeg).length();
  if (angle < 0.0f) return dist < -angle;
  return dist / (onThis - pos).length() < angle;
}
