#ifndef GLIMMORA_SOMFTIME_H
#define GLIMMORA_SOMFTIME_H

#include "SbTime.h"
#include "SoSubField.h"

// Any number of times, one to a line in text.
class SoMFTime : public SoMField {
  SO_MFIELD_HEADER(SoMFTime, SbTime, const SbTime &);
};

#endif
