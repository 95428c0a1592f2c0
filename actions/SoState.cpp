#include "SoState.h"

#include "SoElement.h"
#include "SoType.h"

SoState::SoState(SoAction *act, const SoTypeList &enabledElements)
    : action(act), depth(0), numStacks(SoElement::getNumStackIndices()), stack(nullptr),
      cacheOpen(FALSE) {
  stack = new SoElement *[numStacks > 0 ? numStacks : 1];
  for (int i = 0; i < numStacks; i++) stack[i] = nullptr;
  SoTypeList types(enabledElements);
  for (int i = 0; i < types.getLength(); i++) {
    SoType t = types[i];
    if (!t.canCreateInstance()) continue;
    SoElement *elt = static_cast<SoElement *>(t.createInstance());
    int index = elt->getStackIndex();
    if (index < 0 || index >= numStacks || stack[index] != nullptr) {
      delete elt;
      continue;
    }
    elt->depth = 0;
    stack[index] = elt;
    elt->init(this);
  }
}

SoState::~SoState() {
  while (depth > 0) pop();
  for (int i = 0; i < numStacks; i++) {
    SoElement *elt = stack[i];
    if (elt == nullptr) continue;
    // Free the instances above (kept for reuse) and below.
    SoElement *up = elt->nextFree;
    while (up != nullptr) {
      SoElement *next = up->nextFree;
      delete up;
      up = next;
    }
    SoElement *down = elt;
    while (down != nullptr) {
      SoElement *next = down->nextInStack;
      delete down;
      down = next;
    }
  }
  delete[] stack;
}

SoElement *SoState::getElement(int stackIndex) {
  SoElement *top = (stackIndex >= 0 && stackIndex < numStacks) ? stack[stackIndex] : nullptr;
  if (top == nullptr || top->depth >= depth) return top;
  SoElement *elt = top->nextFree;
  if (elt == nullptr) {
    elt = static_cast<SoElement *>(top->getTypeId().createInstance());
    elt->nextInStack = top;
    top->nextFree = elt;
  }
  elt->depth = depth;
  stack[stackIndex] = elt;
  pushed.append(elt);
  elt->push(this);
  return elt;
}

void SoState::pop() {
  while (pushed.getLength() > 0) {
    SoElement *elt = static_cast<SoElement *>(pushed.get(pushed.getLength() - 1));
    if (elt->depth < depth) break;
    pushed.truncate(pushed.getLength() - 1);
    SoElement *below = elt->nextInStack;
    stack[elt->stackIndex] = below;
    below->pop(this, elt);
  }
  if (depth > 0) depth--;
}
