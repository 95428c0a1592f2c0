#ifndef GLIMMORA_SODETAIL_H
#define GLIMMORA_SODETAIL_H

#include "SoType.h"

// Base of pick details: what part of a shape a pick hit.
class SoDetail {
 public:
  virtual ~SoDetail();

  static void initClass();
  // Registers the detail base class and every detail class.
  static void initClasses();
  static SoType getClassTypeId() { return classTypeId; }
  virtual SoType getTypeId() const = 0;
  SbBool isOfType(SoType type) const { return getTypeId().isDerivedFrom(type); }

  // A new detail of the same kind and contents, owned by the caller.
  virtual SoDetail *copy() const = 0;

 protected:
  SoDetail() {}

 private:
  static SoType classTypeId;
};

#endif
