#pragma once
// A 3D box in a local space together with the transform from that space to
// the world, so that boxes of differently transformed parts combine tightly.

#include "SbBox3f.h"
#include "SbMatrix.h"

class SbXfBox3f : public SbBox3f {
 public:
  SbXfBox3f();
  SbXfBox3f(const SbVec3f &min, const SbVec3f &max);
  SbXfBox3f(const SbBox3f &box);
  // box with the transform m (as setTransform stores it).
  SbXfBox3f(const SbBox3f &box, const SbMatrix &m);

  // Stores the matrix and its inverse; a singular matrix (|det4| < 1e-13)
  // stores the singular marker instead of an inverse.
  void setTransform(const SbMatrix &m);
  const SbMatrix &getTransform() const { return xform; }
  const SbMatrix &getInverse() const { return xformInv; }
  SbBool isSingular() const;

  // Applies m after the box's transform.
  void transform(const SbMatrix &m);

  SbVec3f getCenter() const;
  // Local volume times det3 of the transform (negative for a mirror).
  float getVolume() const;

  void extendBy(const SbVec3f &pt);
  void extendBy(const SbBox3f &box) { extendBy(SbXfBox3f(box)); }
  void extendBy(const SbXfBox3f &box);
  SbBool intersect(const SbVec3f &pt) const;

  // The world-space axis-aligned box.
  SbBox3f project() const;

  friend int operator==(const SbXfBox3f &a, const SbXfBox3f &b) { return a.project() == b.project(); }
  friend int operator!=(const SbXfBox3f &a, const SbXfBox3f &b) { return !(a == b); }

 private:
  SbMatrix xform;
  SbMatrix xformInv;
};
