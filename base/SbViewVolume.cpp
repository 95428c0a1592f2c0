/*
 * Models a camera's view region as world-space geometry and derives matrices, picking lines and
 * containment tests from it. ortho or perspective must fill the state first, as the default volume
 * has no extent to divide by. getMatrices turns that state into a camera and a projection matrix;
 * getMatrix joins them, and screen projection, lines cast back and the point test go through it.
 * narrow and zNarrow return changed copies, while scaling, moving and transform edit the volume in
 * place.
 */
#include "SbViewVolume.h"

#include <cmath>
#include <initializer_list>

#include "SbBox2f.h"
#include "SbBox3f.h"
#include "SbLine.h"
#include "SbPlane.h"

SbViewVolume::SbViewVolume()
    : type(ORTHOGRAPHIC),
      projPoint(0, 0, 0),
      projDir(0, 0, 0),
      llf(0, 0, 0),
      lrf(0, 0, 0),
      ulf(0, 0, 0),
      nearDist(0),
      nearToFar(0) {}

void SbViewVolume::ortho(float left, float right, float bottom, float top, float nearD, float farD) {
  type = ORTHOGRAPHIC;
  projPoint.setValue(0, 0, 0);
  projDir.setValue(0, 0, -1);
  llf.setValue(left, bottom, -nearD);
  lrf.setValue(right, bottom, -nearD);
  ulf.setValue(left, top, -nearD);
  nearDist = nearD;
  nearToFar = farD - nearD;
}

void SbViewVolume::perspective(float fovy, float aspect, float nearD, float farD) {
  type = PERSPECTIVE;
  projPoint.setValue(0, 0, 0);
  projDir.setValue(0, 0, -1);
  // fovy is the full vertical angle in radians, so half of it spans centre to top edge: pi/2 with
  // nearD 1 gives h = 1.
  const float h = static_cast<float>(nearD * std::tan(fovy / 2.0));
  const float w = aspect * h;
  llf.setValue(-w, -h, -nearD);
  lrf.setValue(w, -h, -nearD);
  ulf.setValue(-w, h, -nearD);
  nearDist = nearD;
  nearToFar = farD - nearD;
}

void SbViewVolume::getMatrices(SbMatrix &affine, SbMatrix &proj) const {
  const SbVec3f right = lrf - llf;
  const SbVec3f up = ulf - llf;
  const SbVec3f x = right / right.length();
  const SbVec3f y = up / up.length();
  // The rows are the camera axes in world space, so q carries camera to world and its inverse
  // world to camera. Vectors are rows here, and products apply left to right.
  const SbMatrix q(x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, -projDir[0], -projDir[1], -projDir[2], 0, 0, 0, 0, 1);

  SbMatrix t;
  t.setTranslate(-llf);
  affine = t * q.inverse();
  // Up to here llf is the origin; a second shift puts projPoint there, because the perspective
  // terms below measure from the eye.
  SbVec3f eye;
  affine.multVecMatrix(projPoint, eye);
  t.setTranslate(-eye);
  affine.multRight(t);

  SbVec3f ll, lr, ul;
  affine.multVecMatrix(llf, ll);
  affine.multVecMatrix(lrf, lr);
  affine.multVecMatrix(ulf, ul);
  const float l = ll[0], r = lr[0], b = ll[1], tp = ul[1];
  const float n = nearDist, d = nearToFar;

  proj.makeIdentity();
  if (type == PERSPECTIVE) {
    proj[0][0] = static_cast<float>(2.0 * n / (r - l));
    proj[1][1] = static_cast<float>(2.0 * n / (tp - b));
    proj[2][0] = (r + l) / (r - l);
    proj[2][1] = (tp + b) / (tp - b);
    // With n = 1 and d = 4 the two depth terms are -1.5 and -2.5: z = -1 gives (1.5 - 2.5) / 1 =
    // -1 at the near plane, z = -5 gives (7.5 - 2.5) / 5 = 1 at the far one.
    proj[2][2] = -(n + d + n) / d;
    proj[2][3] = -1.0f;
    proj[3][2] = static_cast<float>(-2.0 * n * (static_cast<double>(n) + d) / d);
    proj[3][3] = 0.0f;
  } else {
    proj[0][0] = 2.0f / (r - l);
    proj[1][1] = 2.0f / (tp - b);
    proj[2][2] = static_cast<float>(-2.0 / d);
    proj[3][0] = -(r + l) / (r - l);
    proj[3][1] = -(tp + b) / (tp - b);
    proj[3][2] = -(n + d + n) / d;
  }
}

SbMatrix SbViewVolume::getMatrix() const {
  SbMatrix affine, proj;
  getMatrices(affine, proj);
  return affine.multRight(proj);
}

// Uses only projPoint and projDir, so unlike getMatrices it ignores how the near rectangle is
// turned about the view direction.
SbMatrix SbViewVolume::getCameraSpaceMatrix() const {
  SbMatrix m, r;
  m.setTranslate(-projPoint);
  SbRotation(projDir, SbVec3f(0, 0, -1)).getValue(r);
  return m.multRight(r);
}

void SbViewVolume::projectPointToLine(const SbVec2f &pt, SbVec3f &line0, SbVec3f &line1) const {
  // Screen 0..1 becomes -1..1 (0.25 gives -0.5); the inverse then takes depth -1 to the near plane
  // and 1 to the far one.
  const float x = static_cast<float>(2.0 * pt[0] - 1.0);
  const float y = static_cast<float>(2.0 * pt[1] - 1.0);
  const SbMatrix inv = getMatrix().inverse();
  inv.multVecMatrix(SbVec3f(x, y, -1.0f), line0);
  inv.multVecMatrix(SbVec3f(x, y, 1.0f), line1);
}

void SbViewVolume::projectPointToLine(const SbVec2f &pt, SbLine &line) const {
  SbVec3f p0, p1;
  projectPointToLine(pt, p0, p1);
  line.setValue(p0, p1);
}

void SbViewVolume::projectToScreen(const SbVec3f &src, SbVec3f &dst) const {
  getMatrix().multVecMatrix(src, dst);
  dst[0] = static_cast<float>((dst[0] + 1.0) / 2.0);
  dst[1] = static_cast<float>((dst[1] + 1.0) / 2.0);
}

SbPlane SbViewVolume::getPlane(float distFromEye) const { return SbPlane(-projDir, projPoint + projDir * distFromEye); }

SbVec3f SbViewVolume::getSightPoint(float distFromEye) const { return projPoint + projDir * distFromEye; }

SbVec3f SbViewVolume::getPlanePoint(float distFromEye, const SbVec2f &normPoint) const {
  SbLine line;
  projectPointToLine(normPoint, line);
  // A sight line always crosses a plane facing the viewer; should it not,
  // the sight point at that distance is the answer.
  SbVec3f pt = getSightPoint(distFromEye);
  getPlane(distFromEye).intersect(line, pt);
  return pt;
}

SbRotation SbViewVolume::getAlignRotation(SbBool rightAngleOnly) const {
  SbVec3f up = ulf - llf, right = lrf - llf;
  up.normalize();
  right.normalize();
  SbMatrix m;
  if (!rightAngleOnly) {
    SbRotation q(SbVec3f(0, 1, 0), up);
    SbVec3f r;
    q.getValue(m);
    m.multDirMatrix(SbVec3f(1, 0, 0), r);
    SbRotation result = q;
    result *= SbRotation(r, right);
    return result;
  }
  const SbRotation q1(SbVec3f(0, 1, 0), up.getClosestAxis());
  SbRotation best = q1;
  float bestScore = -237.4f;
  for (int k = -1; k <= 2; k++) {
    // Turns of -90, 0, 90 and 180 degrees about y come before q1, so each candidate still takes y
    // to the axis nearest up.
    const SbRotation c = SbRotation(SbVec3f(0, 1, 0), static_cast<float>(k * (M_PI / 2.0))) * q1;
    // Score each candidate by how well its own x axis lines up with the
    // rectangle's right edge.
    SbVec3f x;
    c.getValue(m);
    m.multDirMatrix(SbVec3f(1, 0, 0), x);
    const float score = right.dot(x);
    if (score > bestScore) {
      bestScore = score;
      best = c;
    }
  }
  return best;
}

float SbViewVolume::getWorldToScreenScale(const SbVec3f &worldCenter, float normRadius) const {
  SbVec3f screen;
  projectToScreen(worldCenter, screen);
  SbLine line;
  // Shifts the projected centre sideways by normRadius and finds where that screen point's line
  // meets a plane through worldCenter; the distance between the two is the world size sought.
  projectPointToLine(SbVec2f(screen[0] + normRadius, screen[1]), line);
  SbVec3f normal = projPoint - worldCenter;
  normal.normalize();
  SbVec3f q;
  if (!SbPlane(normal, worldCenter).intersect(line, q)) {
    // The point sits at the projection point: measure in the plane facing
    // the viewer instead.
    if (!SbPlane(-projDir, worldCenter).intersect(line, q)) return 0.0f;
  }
  return (worldCenter - q).length();
}

SbVec2f SbViewVolume::projectBox(const SbBox3f &box) const {
  const SbVec3f &mn = box.getMin(), &mx = box.getMax();
  SbBox2f screen;
  for (int i = 0; i < 8; i++) {
    // Bits 0, 1 and 2 of i choose min or max for x, y and z: i = 5 takes min x, max y, min z.
    const SbVec3f c((i & 1) ? mn[0] : mx[0], (i & 2) ? mn[1] : mx[1], (i & 4) ? mn[2] : mx[2]);
    SbVec3f s;
    projectToScreen(c, s);
    screen.extendBy(SbVec2f(s[0], s[1]));
  }
  return screen.getMax() - screen.getMin();
}

// Arguments are fractions of the present rectangle, ordered left, bottom, right, top, unlike
// ortho's. narrow(0.5, 0, 1, 1) keeps the right half; projPoint stays, so a centred perspective
// volume becomes off-centre.
SbViewVolume SbViewVolume::narrow(float left, float bottom, float right, float top) const {
  SbViewVolume v = *this;
  const SbVec3f w = lrf - llf, h = ulf - llf;
  v.llf = llf + w * left + h * bottom;
  v.lrf = llf + w * right + h * bottom;
  v.ulf = llf + w * left + h * top;
  return v;
}

SbViewVolume SbViewVolume::narrow(const SbBox3f &box) const {
  const SbVec3f &mn = box.getMin(), &mx = box.getMax();
  return narrow(mn[0], mn[1], mx[0], mx[1]).zNarrow(mx[2], mn[2]);
}

SbViewVolume SbViewVolume::zNarrow(float nearFraction, float farFraction) const {
  if (nearFraction > 1.0f) nearFraction = 1.0f;
  if (farFraction < 0.0f) farFraction = 0.0f;
  SbViewVolume v = *this;
  // With nearDist 1 and nearToFar 4, fractions 0.75 and 0.25 give a depth of 2 that starts at
  // distance 2.
  v.nearToFar = (nearFraction - farFraction) * nearToFar;
  v.nearDist = nearDist + (1.0f - nearFraction) * nearToFar;

  SbPlane plane(zVector(), llf);
  // The normal faces the viewer, so a negative offset pushes the plane away: (0.75 - 1) * 4 = -1.
  plane.offset(static_cast<float>((nearFraction - 1.0) * nearToFar));
  const SbVec3f *corners[3] = {&llf, &lrf, &ulf};
  SbVec3f *out[3] = {&v.llf, &v.lrf, &v.ulf};
  for (int i = 0; i < 3; i++) {
    const SbVec3f &c = *corners[i];
    // Corners slide along rays from the eye, so the rectangle grows with distance, or along
    // projDir, which keeps its size.
    const SbLine line = (type == PERSPECTIVE) ? SbLine(projPoint, c) : SbLine(c, c + projDir);
    plane.intersect(line, *out[i]);
  }
  return v;
}

void SbViewVolume::scale(float factor) {
  // Each corner moves inward by this share of both edges, so the centre stays: factor 0.5 gives
  // 0.25 per side. Above 1, f is negative and the corners move out.
  const float f = (1.0f - factor) / 2.0f;
  const SbVec3f h = (lrf - llf) * f;
  const SbVec3f v = (ulf - llf) * f;
  llf += v + h;
  lrf += v - h;
  ulf += h - v;
}

void SbViewVolume::scaleWidth(float ratio) {
  const SbVec3f h = (lrf - llf) * ((1.0f - ratio) / 2.0f);
  llf += h;
  ulf += h;
  lrf -= h;
}

void SbViewVolume::scaleHeight(float ratio) {
  const SbVec3f v = (ulf - llf) * ((1.0f - ratio) / 2.0f);
  llf += v;
  lrf += v;
  ulf -= v;
}

void SbViewVolume::translateCamera(const SbVec3f &v) {
  projPoint += v;
  llf += v;
  lrf += v;
  ulf += v;
}

void SbViewVolume::rotateCamera(const SbRotation &q) {
  SbMatrix m;
  q.getValue(m);
  m.multDirMatrix(SbVec3f(projDir), projDir);
  if (type == PERSPECTIVE) {
    for (SbVec3f *c : {&llf, &lrf, &ulf}) {
      SbVec3f rel = *c - projPoint;
      m.multDirMatrix(rel, rel);
      *c = rel + projPoint;
    }
  } else {
    for (SbVec3f *c : {&llf, &lrf, &ulf}) m.multDirMatrix(SbVec3f(*c), *c);
  }
}

SbVec3f SbViewVolume::zVector() const {
  // Point order matters: the up edge crossed with the right edge points away from the viewer,
  // hence the minus sign.
  const SbPlane plane(llf, ulf, lrf);
  return -plane.getNormal();
}

void SbViewVolume::transform(const SbMatrix &matrix) {
  // Saved because the near and far points below are built from the old values after the members
  // change. Distances are measured anew, so a uniform doubling turns near 1 and depth 4 into 2 and
  // 8.
  const SbVec3f oldPoint = projPoint, oldDir = projDir;
  matrix.multVecMatrix(oldPoint, projPoint);
  for (SbVec3f *c : {&llf, &lrf, &ulf}) matrix.multVecMatrix(SbVec3f(*c), *c);
  matrix.multDirMatrix(oldDir, projDir);
  projDir.normalize();

  SbVec3f nearPt, farPt;
  matrix.multVecMatrix(oldPoint + oldDir * nearDist, nearPt);
  matrix.multVecMatrix(oldPoint + oldDir * (nearDist + nearToFar), farPt);
  const float newNear = (nearPt - projPoint).length();
  nearToFar = (farPt - projPoint).length() - newNear;
  nearDist = newNear;
}

SbBool SbViewVolume::intersect(const SbVec3f &point) const {
  SbVec3f p;
  // A point behind a perspective eye gets a depth above 1 and fails: with near 1 and depth 4,
  // camera-space z = 1 gives (-1.5 - 2.5) / -1 = 4.
  getMatrix().multVecMatrix(point, p);
  return p[0] >= -1.0f && p[0] <= 1.0f && p[1] >= -1.0f && p[1] <= 1.0f && p[2] >= -1.0f && p[2] <= 1.0f;
}

SbBool SbViewVolume::intersect(const SbVec3f &p0, const SbVec3f &p1, SbVec3f &closestPoint) const {
  const SbVec3f center = llf + ((ulf - llf) + (lrf - llf)) * 0.5f;
  const SbVec3f start = (type == PERSPECTIVE) ? projPoint : center - projDir;
  const SbLine centerLine(start, center);
  const SbLine segment(p0, p1);
  SbVec3f onCenter;
  if (!segment.getClosestPoints(centerLine, closestPoint, onCenter)) return FALSE;
  // Both dots are nonnegative only between the ends: on a segment from 0 to 10, a closest point at
  // 12 gives 2 * -10 = -20 in the second. The negated form also rejects NaN.
  if (!((closestPoint - p0).dot(p1 - p0) >= 0.0f)) return FALSE;
  if (!((closestPoint - p1).dot(p0 - p1) >= 0.0f)) return FALSE;
  return intersect(closestPoint);
}

namespace {

// The box lies entirely on the outer side of a plane whose normal points
// into the volume.
bool outsideTest(const SbPlane &plane, const SbBox3f &box) {
  const SbVec3f &n = plane.getNormal();
  const SbVec3f &mn = box.getMin(), &mx = box.getMax();
  // The corner farthest along the normal; if even that is behind the plane, the whole box is.
  // Normal (1, 0, 0), distance 5 and max x 4 give -1, outside; touching gives 0, not outside.
  const SbVec3f far(n[0] > 0.0f ? mx[0] : mn[0], n[1] > 0.0f ? mx[1] : mn[1], n[2] > 0.0f ? mx[2] : mn[2]);
  return n.dot(far) - plane.getDistanceFromOrigin() < 0.0f;
}

}  // namespace

SbBool SbViewVolume::intersect(const SbBox3f &box) const {
  const SbVec3f ur = lrf + ulf - llf;
  // Here and below, the order of the points makes each normal face into the volume, which
  // outsideTest relies on.
  const SbPlane nearPlane(lrf, llf, ulf);
  const SbVec3f &nn = nearPlane.getNormal();
  const SbPlane farPlane(-nn, llf + nn * nearToFar);
  SbPlane planes[6];
  if (type == PERSPECTIVE) {
    const SbVec3f &e = projPoint;
    planes[0] = SbPlane(e, llf, ulf);
    planes[1] = SbPlane(e, ur, lrf);
    planes[4] = SbPlane(e, lrf, llf);
    planes[5] = SbPlane(e, ulf, ur);
  } else {
    const SbVec3f &d = projDir;
    planes[0] = SbPlane(llf, llf + d, ulf);
    planes[1] = SbPlane(ur + d, lrf, ur);
    planes[4] = SbPlane(lrf, lrf + d, llf);
    planes[5] = SbPlane(ur, ulf, ulf + d);
  }
  planes[2] = nearPlane;
  planes[3] = farPlane;
  // A box beyond an edge of the volume, yet not wholly behind one single plane, still gives TRUE.
  for (const SbPlane &p : planes)
    if (outsideTest(p, box)) return FALSE;
  return TRUE;
}
