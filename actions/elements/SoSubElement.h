#ifndef GLIMMORA_SOSUBELEMENT_H
#define GLIMMORA_SOSUBELEMENT_H

#include "SoElement.h"

// What every element class declares: its type, its stack index and, for a
// concrete class, a factory that takes the instance from the class's free
// list.
#define SO_ELEMENT_ABSTRACT_HEADER(className)                 \
 public:                                                      \
  static SoType getClassTypeId() { return classTypeId; }      \
  static int getClassStackIndex() { return classStackIndex; } \
  static void initClass();                                    \
                                                              \
 protected:                                                   \
  static SoType classTypeId;                                  \
  static int classStackIndex;                                 \
                                                              \
 public:

#define SO_ELEMENT_HEADER(className)              \
  SO_ELEMENT_ABSTRACT_HEADER(className)           \
  static void *createInstance() {                 \
    className *elt = new (classTypeId) className; \
    elt->setTypeId(classTypeId);                  \
    elt->setStackIndex(classStackIndex);          \
    return elt;                                   \
  }                                               \
  ~className() override;                          \
                                                  \
 protected:                                       \
  className();                                    \
                                                  \
 public:

#define SO_ELEMENT_SOURCE(className) \
  SoType className::classTypeId;     \
  int className::classStackIndex = -1

// Registration under the parent class: a concrete class takes its parent's
// stack when the parent has one, else a stack of its own.
#define SO_ELEMENT_INIT_CLASS(className, parentClass) \
  (classTypeId =                                      \
       SoElement::registerClass(parentClass::getClassTypeId(), #className, createInstance, TRUE, classStackIndex))

#define SO_ELEMENT_INIT_ABSTRACT_CLASS(className, parentClass) \
  (classTypeId = SoElement::registerClass(parentClass::getClassTypeId(), #className, nullptr, FALSE, classStackIndex))

#endif
