/*
 * Declares a list field of rotations whose setters accept quaternions or an axis with an angle,
 * and turn both into SbRotation before storing.
 */
#ifndef GLIMMORA_SOMFROTATION_H
#define GLIMMORA_SOMFROTATION_H

#include "SbRotation.h"
#include "SoSubField.h"

// Any number of rotations.
class SoMFRotation : public SoMField {
  SO_MFIELD_HEADER(SoMFRotation, SbRotation, const SbRotation &);

 public:
  // Quaternions x y z w, each normalised.
  void setValues(int start, int count, const float q[][4]);
  void set1Value(int index, float x, float y, float z, float w) { set1Value(index, SbRotation(x, y, z, w)); }
  void set1Value(int index, const float q[4]) { set1Value(index, SbRotation(q)); }
  // The angle is in radians: axis (0, 0, 1) with angle pi gives the quaternion (0, 0, 1, 0).
  void set1Value(int index, const SbVec3f &axis, float angle) { set1Value(index, SbRotation(axis, angle)); }
  void setValue(float x, float y, float z, float w) { setValue(SbRotation(x, y, z, w)); }
  void setValue(const float q[4]) { setValue(SbRotation(q)); }
  void setValue(const SbVec3f &axis, float angle) { setValue(SbRotation(axis, angle)); }
};

#endif
