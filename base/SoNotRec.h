#ifndef GLIMMORA_SONOTREC_H
#define GLIMMORA_SONOTREC_H

#include <cstdio>

#include "SbBasic.h"

class SoBase;

// One step of a notification: the object it stands for, how it was reached
// and the record appended before it. Records live in the stack frames of
// the functions that append them.
class SoNotRec {
 public:
  enum Type {
    CONTAINER = 0,  // the object itself, or the container of a changed field
    PARENT = 1,     // a parent node, or a path through the object
    SENSOR = 2,     // a data sensor
    FIELD = 3,      // a field connected to a changed field
    ENGINE = 4      // a field fed by an engine output
  };

  explicit SoNotRec(SoBase *b) : base(b), type(CONTAINER), previous(nullptr) {}

  void setType(Type t) { type = t; }
  SoBase *getBase() const { return base; }
  Type getType() const { return type; }
  const SoNotRec *getPrevious() const { return previous; }
  void setPrevious(const SoNotRec *prev) { previous = prev; }

  void print(FILE *fp = stdout) const;

 private:
  SoBase *base;
  Type type;
  const SoNotRec *previous;
};

#endif
