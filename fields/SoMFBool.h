#ifndef GLIMMORA_SOMFBOOL_H
#define GLIMMORA_SOMFBOOL_H

#include "SoSubField.h"

// A field holding any number of values, each a boolean (TRUE 1, FALSE 0).
class SoMFBool : public SoMField {
  SO_MFIELD_HEADER(SoMFBool, SbBool, SbBool);

 protected:
  int getNumValuesPerLine() const override { return 8; }
};

#endif
