#ifndef GLIMMORA_SOSTATE_H
#define GLIMMORA_SOSTATE_H

#include "SbBasic.h"
#include "SbPList.h"

class SoAction;
class SoElement;
class SoTypeList;

// The traversal state of an action: a stack of element instances for each
// enabled element class, pushed and popped with the traversal depth.
class SoState {
 public:
  SoState(SoAction *action, const SoTypeList &enabledElements);
  ~SoState();
  SoState(const SoState &) = delete;
  SoState &operator=(const SoState &) = delete;

  SoAction *getAction() const { return action; }

  // The element to change: a new instance at the current depth when the
  // current one lies deeper in the stack. NULL when not enabled.
  SoElement *getElement(int stackIndex);
  // The current element, recording no cache dependency; NULL when the
  // state has none.
  const SoElement *getConstElement(int stackIndex) const {
    return (stackIndex >= 0 && stackIndex < numStacks) ? stack[stackIndex] : nullptr;
  }
  SbBool isElementEnabled(int stackIndex) const { return getConstElement(stackIndex) != nullptr; }

  void push() { depth++; }
  // Restores every element changed since the matching push.
  void pop();
  int getDepth() const { return depth; }

  // Whether a cache is being built (elements read are then recorded).
  void setCacheOpen(SbBool flag) { cacheOpen = flag; }
  SbBool isCacheOpen() const { return cacheOpen; }

 private:
  SoAction *action;
  int depth;
  int numStacks;
  SoElement **stack;
  // The elements pushed, in order (popped from the end).
  SbPList pushed;
  SbBool cacheOpen;
};

#endif
