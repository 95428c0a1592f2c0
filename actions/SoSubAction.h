/*
 * Supplies the statics and accessors that let each action class hold its own type, element list
 * and method table. SO_ACTION_HEADER goes in the class body, SO_ACTION_SOURCE in one source file,
 * SO_ACTION_INIT_CLASS in a static member function and SO_ACTION_CONSTRUCTOR in every constructor.
 * The init step builds both lists from the parent class's lists, so the parent must be initialised
 * first. addMethod and enableElement work through those lists and may be called only after the
 * init step. The constructor step copies the table pointer into the instance, so it too must come
 * after the init step.
 */
#ifndef GLIMMORA_SOSUBACTION_H
#define GLIMMORA_SOSUBACTION_H

#include "SoAction.h"
#include "SoEnabledElementsList.h"

// What every action class declares: its type, its table of traversal
// functions and the element types its state holds, each class's own and
// linked to its parent class's.
#define SO_ACTION_HEADER(className)                                                                                   \
 public:                                                                                                              \
  SoType getTypeId() const override { return classTypeId; }                                                           \
  static SoType getClassTypeId() { return classTypeId; }                                                              \
  static void addMethod(SoType nodeType, SoActionMethod method) { methods->addMethod(nodeType, method); }             \
  static void enableElement(SoType elementType, int stackIndex) { enabledElements->enable(elementType, stackIndex); } \
  static void enableElement(const char *elementName) { enabledElements->enable(elementName); }                        \
                                                                                                                      \
 protected:                                                                                                           \
  const SoEnabledElementsList &getEnabledElements() const override { return *enabledElements; }                       \
  static SoEnabledElementsList *enabledElements;                                                                      \
  static SoActionMethodList *methods;                                                                                 \
                                                                                                                      \
 private:                                                                                                             \
  static SoType classTypeId;                                                                                          \
                                                                                                                      \
 public:

// Both pointers stay NULL until SO_ACTION_INIT_CLASS allocates the lists. The last definition has
// no semicolon, so the line that uses the macro supplies it. Expand it once per class at file
// scope, since a second expansion would define the same statics again.
#define SO_ACTION_SOURCE(className)                            \
  SoType className::classTypeId;                               \
  SoEnabledElementsList *className::enabledElements = nullptr; \
  SoActionMethodList *className::methods = nullptr

// Registers the class under its full name below its parent class.
#define SO_ACTION_INIT_CLASS(className, parentClass)                                         \
  do {                                                                                       \
    enabledElements = new SoEnabledElementsList(parentClass::enabledElements);               \
    methods = new SoActionMethodList(parentClass::methods);                                  \
    classTypeId = SoType::createType(parentClass::getClassTypeId(), #className, nullptr, 0); \
  } while (0)

// The constructor's part: traverse with the class's own table.
#define SO_ACTION_CONSTRUCTOR(className) (traversalMethods = methods)

#endif
