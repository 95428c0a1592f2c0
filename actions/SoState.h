#ifndef GLIMMORA_SOSTATE_H
#define GLIMMORA_SOSTATE_H

#include <cstdio>

#include "SbBasic.h"
#include "SoType.h"

class SoAction;
class SoElement;

// The traversal state of an action: one stack of element instances per
// element stack index that the action enables. Entering a level copies
// nothing; the first change of an element at a new depth makes the
// instance for that depth, and popping the level drops it again.
class SoState {
 public:
  // enabledElements: the element type for each stack index (bad type
  // where the action needs no element).
  SoState(SoAction *action, const SoTypeList &enabledElements);
  ~SoState();
  SoState(const SoState &) = delete;
  SoState &operator=(const SoState &) = delete;

  SoAction *getAction() const { return action; }

  // The instance to change at the current depth; NULL when the state has
  // no such stack or the current value is overridden. With setOverride
  // the change blocks every later one until its level is popped.
  SoElement *getElement(int stackIndex, SbBool setOverride);
  // The current instance, with no side effect; NULL when not held.
  const SoElement *getConstElement(int stackIndex) const {
    return (stackIndex >= 0 && stackIndex < numStacks) ? stack[stackIndex] : nullptr;
  }
  SbBool isElementEnabled(int stackIndex) const { return getConstElement(stackIndex) != nullptr; }

  void push() { depth++; }
  // Restores every element changed since the matching push. A pop at the
  // base depth is refused.
  void pop();
  int getDepth() const { return depth; }

  // Whether a cache is being built (elements read are then recorded).
  void setCacheOpen(SbBool flag) { cacheOpen = flag; }
  SbBool isCacheOpen() const { return cacheOpen; }

  // The element types whose values are overridden, by ascending type.
  const SoTypeList &getOverriddenTypes() const { return overriddenTypes; }

  void print(FILE *fp) const;

 private:
  SoAction *action;
  int depth;
  SoElement **stack;
  int numStacks;
  // Every instance of the state, newest first.
  SoElement *topElement;
  SoTypeList overriddenTypes;
  SbBool cacheOpen;
};

#endif
