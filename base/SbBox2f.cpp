/*
 * Does the arithmetic of the 2D float box: growing it, testing overlap, and finding its center and
 * a nearby boundary point. Bounds are inclusive, so boxes that only touch do intersect.
 */
#include "SbBox2f.h"

#include <cfloat>
#include <cmath>

void SbBox2f::makeEmpty() {
  // Inverted extremes let the first point added replace both bounds.
  min.setValue(FLT_MAX, FLT_MAX);
  max.setValue(-FLT_MAX, -FLT_MAX);
}

void SbBox2f::extendBy(const SbVec2f &pt) {
  for (int i = 0; i < 2; i++) {
    if (pt[i] < min[i]) min[i] = pt[i];
    if (pt[i] > max[i]) max[i] = pt[i];
  }
}

void SbBox2f::extendBy(const SbBox2f &box) {
  if (box.isEmpty()) return;
  for (int i = 0; i < 2; i++) {
    if (box.min[i] < min[i]) min[i] = box.min[i];
    if (box.max[i] > max[i]) max[i] = box.max[i];
  }
}

SbBool SbBox2f::intersect(const SbVec2f &pt) const {
  return pt[0] >= min[0] && pt[1] >= min[1] && pt[0] <= max[0] && pt[1] <= max[1];
}

SbBool SbBox2f::intersect(const SbBox2f &box) const {
  for (int i = 0; i < 2; i++)
    if (!(min[i] <= box.max[i] && max[i] >= box.min[i])) return FALSE;
  return TRUE;
}

SbVec2f SbBox2f::getCenter() const {
  return SbVec2f(static_cast<float>((static_cast<double>(min[0]) + max[0]) / 2.0),
                 static_cast<float>((static_cast<double>(min[1]) + max[1]) / 2.0));
}

SbVec2f SbBox2f::getClosestPoint(const SbVec2f &point) const {
  if (isEmpty()) return point;
  const SbVec2f center = getCenter();
  // The center favors no side, so the middle of the max x side is chosen.
  if (point == center) return SbVec2f(max[0], (min[1] + max[1]) / 2.0f);
  if (min[0] == max[0]) return SbVec2f(min[0], point[1]);
  if (min[1] == max[1]) return SbVec2f(point[0], min[1]);

  const SbVec2f half = (max - min) / 2.0f;
  SbVec2f v = point - center;
  // In units of half the size, the larger offset picks the side: for the box (0, 0) to (4, 2) and
  // point (3, 1.2), v is (0.5, 0.2), r becomes (1, 0.2) and the result is (4, 1.2). Flat boxes
  // have returned above, which keeps these divisors from being zero.
  v[0] /= half[0];
  v[1] /= half[1];
  const float mx = std::fabs(v[0]), my = std::fabs(v[1]);
  SbVec2f r;
  if (mx > my)
    r.setValue(1.0f, my < 1.0f ? my : 1.0f);
  else if (my > mx)
    r.setValue(mx < 1.0f ? mx : 1.0f, 1.0f);
  else
    r.setValue(1.0f, 1.0f);
  for (int i = 0; i < 2; i++) {
    if (!(v[i] > 0.0f)) r[i] = -r[i];
    r[i] = r[i] * half[i] + center[i];
  }
  return r;
}
