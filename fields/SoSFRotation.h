#ifndef GLIMMORA_SOSFROTATION_H
#define GLIMMORA_SOSFROTATION_H

#include "SbRotation.h"
#include "SoSubField.h"

// One rotation, kept as a quaternion and written as an axis and an angle.
class SoSFRotation : public SoSField {
  SO_SFIELD_HEADER(SoSFRotation, SbRotation, const SbRotation &);

 public:
  // A quaternion, normalised.
  void setValue(float x, float y, float z, float w) { setValue(SbRotation(x, y, z, w)); }
  void setValue(const float q[4]) { setValue(SbRotation(q)); }
  void setValue(const SbVec3f &axis, float angle) { setValue(SbRotation(axis, angle)); }

  // The file form of one value (axis x y z, then the angle in radians),
  // shared with the multiple-value class. Reading gives the axis and the
  // angle; FALSE when any of the four numbers is missing.
  static SbBool readValueOf(SoInput *in, SbVec3f &axis, float &angle);
  static void writeValueOf(SoOutput *out, const SbRotation &r);
};

#endif
