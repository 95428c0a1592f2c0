#ifndef GLIMMORA_SOSFIELD_H
#define GLIMMORA_SOSFIELD_H

#include "SoField.h"

// The abstract base of the single-value field classes.
class SoSField : public SoField {
 public:
  ~SoSField() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  // The class is abstract: no instance.
  static void *createInstance() { return nullptr; }

 protected:
  SoSField() {}

 private:
  static SoType classTypeId;
};

#endif
