#ifndef GLIMMORA_SOSFTIME_H
#define GLIMMORA_SOSFTIME_H

#include "SbTime.h"
#include "SoSubField.h"

// One time, written as a number of seconds.
class SoSFTime : public SoSField {
  SO_SFIELD_HEADER(SoSFTime, SbTime, const SbTime &);
};

#endif
