/*
 * Holds a rectangle as its two corner points. Bounds are stored exactly as given and are not put
 * in order, so the caller decides whether min lies below max. A default box starts empty, ready to
 * be grown by extendBy.
 */
#pragma once
// Axis-aligned 2D box of floats. Empty when max.x < min.x.

#include "SbBool.h"
#include "SbVec2f.h"

class SbBox2f {
 public:
  SbBox2f() { makeEmpty(); }
  SbBox2f(float xmin, float ymin, float xmax, float ymax) : min(xmin, ymin), max(xmax, ymax) {}
  SbBox2f(const SbVec2f &min, const SbVec2f &max) : min(min), max(max) {}

  const SbVec2f &getMin() const { return min; }
  const SbVec2f &getMax() const { return max; }
  void setBounds(float xmin, float ymin, float xmax, float ymax) {
    min.setValue(xmin, ymin);
    max.setValue(xmax, ymax);
  }
  void setBounds(const SbVec2f &newMin, const SbVec2f &newMax) {
    min = newMin;
    max = newMax;
  }
  void getBounds(SbVec2f &outMin, SbVec2f &outMax) const {
    outMin = min;
    outMax = max;
  }
  void getSize(float &dx, float &dy) const {
    // After makeEmpty these differences overflow to minus infinity, so a caller that needs real
    // sizes must test isEmpty first.
    dx = max[0] - min[0];
    dy = max[1] - min[1];
  }

  void makeEmpty();
  // Only x is tested, so a box inverted in y alone does not count as empty.
  SbBool isEmpty() const { return max[0] < min[0]; }
  void extendBy(const SbVec2f &pt);
  void extendBy(const SbBox2f &box);
  SbBool intersect(const SbVec2f &pt) const;
  SbBool intersect(const SbBox2f &box) const;
  // (min + max) / 2, computed in double precision.
  SbVec2f getCenter() const;
  SbVec2f getClosestPoint(const SbVec2f &point) const;

  friend int operator==(const SbBox2f &a, const SbBox2f &b) { return a.min == b.min && a.max == b.max; }
  friend int operator!=(const SbBox2f &a, const SbBox2f &b) { return !(a == b); }

 private:
  SbVec2f min, max;
};
