#ifndef GLIMMORA_SOMFPLANE_H
#define GLIMMORA_SOMFPLANE_H

#include "SbPlane.h"
#include "SoSubField.h"

// Any number of planes, eight to a line in text.
class SoMFPlane : public SoMField {
  SO_MFIELD_HEADER(SoMFPlane, SbPlane, const SbPlane &);

 protected:
  int getNumValuesPerLine() const override { return 8; }
};

#endif
