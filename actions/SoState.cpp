/*
 * Keeps a stack of element instances for each stack index and gives out writable ones whose
 * changes pop undoes. Two links run through the instances: nextInStack leads to the one covered at
 * the same index, nextInState through all of them from newest to oldest. getElement adds an
 * instance only at the first write at a depth, and pop removes those above the lowered depth.
 */
#include "SoState.h"

#include "SoDebugError.h"
#include "SoElement.h"

SoState::SoState(SoAction *act, const SoTypeList &enabledElements)
    : action(act),
      depth(0),
      stack(nullptr),
      numStacks(SoElement::getNumStackIndices()),
      topElement(nullptr),
      cacheOpen(FALSE) {
  stack = new SoElement *[numStacks > 0 ? numStacks : 1]();
  SoTypeList types(enabledElements);
  for (int i = 0; i < types.getLength(); i++) {
    SoType t = types[i];
    // Classes registered ahead of their code have no factory yet.
    if (t.isBad() || !t.canCreateInstance()) continue;
    SoElement *elt = static_cast<SoElement *>(t.createInstance());
    int index = elt->getStackIndex();
    // The first instance made for an index stays; a duplicate or an index out of range is deleted,
    // so a stack begins with at most one entry.
    if (index < 0 || index >= numStacks || stack[index] != nullptr) {
      delete elt;
      continue;
    }
    elt->depth = 0;
    elt->overridden = FALSE;
    stack[index] = elt;
    elt->init(this);
    elt->nextInState = topElement;
    topElement = elt;
  }
  // The defaults stay at depth 0 and writing begins at depth 1, so getElement covers them instead
  // of changing them.
  push();
  cacheOpen = FALSE;
}

SoState::~SoState() {
  while (topElement != nullptr) {
    SoElement *next = topElement->nextInState;
    delete topElement;
    topElement = next;
  }
  delete[] stack;
}

SoElement *SoState::getElement(int stackIndex, SbBool setOverride) {
  if (stackIndex < 0 || stackIndex >= numStacks) return nullptr;
  SoElement *elt = stack[stackIndex];
  if (elt == nullptr || elt->overridden) return nullptr;
  // With depth 3 and a top instance from depth 1, a new one of depth 3 is put on top; a second
  // write at depth 3 finds it and changes it in place.
  if (elt->depth < depth) {
    SoElement *newer = SoElement::takeReused(elt->getTypeId());
    if (newer == nullptr) newer = static_cast<SoElement *>(elt->getTypeId().createInstance());
    newer->depth = depth;
    newer->overridden = FALSE;
    newer->nextInStack = elt;
    newer->nextInState = topElement;
    topElement = newer;
    stack[stackIndex] = newer;
    newer->push(this);
    elt = newer;
  }
  elt->overridden = setOverride;
  if (setOverride) {
    SoType type = elt->getTypeId();
    int i = 0;
    while (i < overriddenTypes.getLength() && !(type < overriddenTypes[i])) i++;
    overriddenTypes.insert(type, i);
  }
  return elt;
}

void SoState::pop() {
  if (depth <= 1) {
    SoDebugError::post("SoState::pop", "pop without a matching push ignored");
    return;
  }
  depth--;
  // Every covered instance learns of the pop first, newest first ...
  for (SoElement *elt = topElement; elt != nullptr && elt->depth > depth; elt = elt->nextInState) {
    // The covered instance is handed the popped one, so all of these calls must finish before the
    // loop below reuses or deletes anything.
    if (elt->nextInStack != nullptr) elt->nextInStack->pop(this, elt);
    if (elt->overridden) {
      int i = overriddenTypes.find(elt->getTypeId());
      if (i >= 0) overriddenTypes.remove(i);
    }
  }
  // ... then the popped instances go back to their free lists.
  while (topElement != nullptr && topElement->depth > depth) {
    SoElement *elt = topElement;
    topElement = elt->nextInState;
    stack[elt->stackIndex] = elt->nextInStack;
    if (!SoElement::keepForReuse(elt)) delete elt;
  }
}

void SoState::print(FILE *fp) const {
  static const char line[] = "_________________________________________________________\n";
  fputs(line, fp);
  fputs("SoState\n", fp);
  fputs(line, fp);
  for (int i = 0; i < numStacks; i++) {
    if (stack[i] == nullptr) continue;
    fprintf(fp, "  stack[%02d]:\n", i);
    for (const SoElement *elt = stack[i]; elt != nullptr; elt = elt->getNextInStack()) {
      fputs("    ", fp);
      elt->print(fp);
    }
  }
  fputs(line, fp);
}
