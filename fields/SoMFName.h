#ifndef GLIMMORA_SOMFNAME_H
#define GLIMMORA_SOMFNAME_H

#include "SbName.h"
#include "SoSubField.h"

// Any number of unique names, one to a line in text.
class SoMFName : public SoMField {
  SO_MFIELD_HEADER(SoMFName, SbName, const SbName &);

 public:
  void setValue(const char *text) { setValue(SbName(text)); }
  void setValues(int start, int count, const char **texts);
};

#endif
