#ifndef GLIMMORA_SOSFPLANE_H
#define GLIMMORA_SOSFPLANE_H

#include "SbPlane.h"
#include "SoSubField.h"

// One oriented plane: a unit normal and the distance from the origin.
class SoSFPlane : public SoSField {
  SO_SFIELD_HEADER(SoSFPlane, SbPlane, const SbPlane &);

 public:
  // The file form of one value (normal x y z, then the distance), shared
  // with the multiple-value class; FALSE when any number is missing, and
  // nothing is stored then.
  static SbBool readValueOf(SoInput *in, SbPlane &p);
  static void writeValueOf(SoOutput *out, const SbPlane &p);
};

#endif
