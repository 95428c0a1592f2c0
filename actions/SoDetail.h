#ifndef GLIMMORA_SODETAIL_H
#define GLIMMORA_SODETAIL_H

#include "SoType.h"

// Base of details: which part of a shape a vertex or a pick hit belongs
// to.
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

// What every detail class declares.
#define SO_DETAIL_HEADER(className)                                                                     \
 public:                                                                                                \
  SoType getTypeId() const override { return classTypeId; }                                             \
  static SoType getClassTypeId() { return classTypeId; }                                                \
  static void initClass() { classTypeId = SoType::createType(SoDetail::getClassTypeId(), #className); } \
  SoDetail *copy() const override { return new className(*this); }                                      \
                                                                                                        \
 private:                                                                                               \
  static inline SoType classTypeId;                                                                     \
                                                                                                        \
 public:

#endif
