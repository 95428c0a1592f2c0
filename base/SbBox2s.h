/*
 * Keeps a rectangle in short coordinates and grows or tests it inline. A default box starts
 * inverted, and extendBy then closes it around what is added. The other constructors and setBounds
 * store the corners as given, without ordering them. Bounds are inclusive in both intersect tests.
 */
#pragma once
// Axis-aligned 2D box of shorts: window and viewport rectangles.

#include "SbBool.h"
#include "SbVec2s.h"

class SbBox2s {
 public:
  SbBox2s() { makeEmpty(); }
  SbBox2s(short xmin, short ymin, short xmax, short ymax) : min(xmin, ymin), max(xmax, ymax) {}
  SbBox2s(const SbVec2s &min, const SbVec2s &max) : min(min), max(max) {}

  const SbVec2s &getMin() const { return min; }
  const SbVec2s &getMax() const { return max; }
  void setBounds(short xmin, short ymin, short xmax, short ymax) {
    min.setValue(xmin, ymin);
    max.setValue(xmax, ymax);
  }
  void setBounds(const SbVec2s &newMin, const SbVec2s &newMax) {
    min = newMin;
    max = newMax;
  }
  void getBounds(SbVec2s &outMin, SbVec2s &outMax) const {
    outMin = min;
    outMax = max;
  }

  // min = 32767 and max = -32768 in both coordinates.
  void makeEmpty() {
    // These are the ends of the short range, so the first point added becomes both corners: adding
    // (10, 20) gives min (10, 20) and max (10, 20).
    min.setValue(32767, 32767);
    max.setValue(-32768, -32768);
  }
  SbBool isEmpty() const { return max[0] < min[0]; }
  void extendBy(const SbVec2s &pt) {
    for (int i = 0; i < 2; i++) {
      if (pt[i] < min[i]) min[i] = pt[i];
      if (pt[i] > max[i]) max[i] = pt[i];
    }
  }
  void extendBy(const SbBox2s &box) {
    // Adding the inverted corners of an empty box would stretch this one over the whole short
    // range.
    if (box.isEmpty()) return;
    extendBy(box.min);
    extendBy(box.max);
  }
  SbBool intersect(const SbVec2s &pt) const {
    return pt[0] >= min[0] && pt[1] >= min[1] && pt[0] <= max[0] && pt[1] <= max[1];
  }
  SbBool intersect(const SbBox2s &box) const {
    return min[0] <= box.max[0] && max[0] >= box.min[0] && min[1] <= box.max[1] && max[1] >= box.min[1];
  }

  friend int operator==(const SbBox2s &a, const SbBox2s &b) { return a.min == b.min && a.max == b.max; }
  friend int operator!=(const SbBox2s &a, const SbBox2s &b) { return !(a == b); }

 private:
  SbVec2s min, max;
};
