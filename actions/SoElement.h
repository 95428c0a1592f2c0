#ifndef GLIMMORA_SOELEMENT_H
#define GLIMMORA_SOELEMENT_H

#include <cstdio>

#include "SbBasic.h"
#include "SoType.h"

class SoState;

// Base of the traversal state's elements. Each element class has a stack
// index (subclasses of a concrete element share their parent's); the state
// keeps one stack of element instances per index. Elements read while a
// cache is being built become that cache's dependencies.
class SoElement {
 public:
  virtual ~SoElement();

  static void initClass();
  // Registers the element base class and every element class.
  static void initElements();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const { return typeId; }
  int getStackIndex() const { return stackIndex; }
  int getDepth() const { return depth; }

  // Sets the first instance of a stack to its default.
  virtual void init(SoState *state);
  // A new instance at a deeper level; it starts as a copy of the one below.
  virtual void push(SoState *state);
  // Called on the instance that is current again after a pop.
  virtual void pop(SoState *state, const SoElement *prevTopElement);
  // Whether the element's value equals that of a recorded copy.
  virtual SbBool matches(const SoElement *elt) const = 0;
  // A new copy holding what matches compares (owned by the caller).
  virtual SoElement *copyMatchInfo() const = 0;
  virtual void print(FILE *fp) const;

  // A new number on each call, counting up: the data value of each
  // element class's type.
  static int createUniqueId() { return nextUniqueId++; }
  static int getNumStackIndices() { return nextStackIndex; }
  static SoType getIdFromStackIndex(int stackIndex);

 protected:
  SoElement();

  // The current element, recorded as a dependency of the open caches.
  static const SoElement *getConstElement(SoState *state, int stackIndex);
  // The element to change at the state's current depth.
  static SoElement *getElement(SoState *state, int stackIndex);
  static int createStackIndex(SoType id);

  void setTypeId(SoType t) { typeId = t; }
  void setStackIndex(int index) { stackIndex = index; }
  // The instance below this one in its stack.
  SoElement *getNextInStack() const { return nextInStack; }

 private:
  friend class SoState;

  static SoType classTypeId;
  static int nextUniqueId;
  static int nextStackIndex;
  static SoTypeList *stackToType;

  SoType typeId;
  int stackIndex;
  int depth;
  SoElement *nextInStack;
  SoElement *nextFree;
};

#endif
