/*
 * Records what a cached result depends on and later compares it with a state. While the cache is
 * open, addElement copies elements set outside it, and addCacheDependency brings in those of a
 * cache used within it. isValid then matches the copies against the state's current elements. The
 * copies belong to the cache and die with it.
 */
#include "SoCache.h"

#include "SoElement.h"
#include "SoState.h"

SoState *SoCache::stateGlobal = nullptr;

SoCache::SoCache(SoState *state, int expectedElements)
    : inlineFlags(),
      flagWords(inlineFlags),
      numFlags(SoElement::getNumStackIndices()),
      checkOverrides(TRUE),
      refCount(0),
      invalidated(FALSE),
      depth(state != nullptr ? state->getDepth() : 0) {
  // The list of elements is made by the first one recorded (many caches,
  // a box's among them, record none).
  (void)expectedElements;
  // Four inline words cover 128 stacks; 130 would need (130 + 31) / 32 = 5 words on the heap. The
  // trailing parentheses zero them.
  if (numFlags > 32 * kInlineFlagWords) flagWords = new uint32_t[size_t(numFlags + 31) / 32]();
  if (state != nullptr) overriddenTypes.copy(state->getOverriddenTypes());
}

SoCache::~SoCache() {
  delete heldViewport;
  for (int i = 0; i < elementsUsed.getLength(); i++) delete static_cast<SoElement *>(elementsUsed.get(i));
  if (flagWords != inlineFlags) delete[] flagWords;
}

void SoCache::destroy(SoState *) { delete this; }

void SoCache::unref(SoState *state) {
  // A cache that was never referenced is also destroyed by its first unref, as the count drops to
  // -1.
  if (--refCount <= 0) destroy(state);
}

void SoCache::addElement(const SoElement *elt) {
  // An element at the cache's depth or deeper was set inside it and is no dependency: for depth 3,
  // one set at 2 is recorded and one set at 3 is not.
  if (elt == nullptr || elt->getDepth() >= depth) return;
  int index = elt->getStackIndex();
  if (index < 0 || index >= numFlags || isStackRecorded(index)) return;
  SoElement *copy;
  {
    SoElement::FromHeap kept;
    copy = elt->copyMatchInfo();
  }
  if (copy == nullptr) return;
  copy->setDepth(elt->getDepth());
  try {
    elementsUsed.append(copy);
  } catch (...) {
    // No room in the list (memory ran out): the copy goes with it.
    delete copy;
    throw;
  }
  // Marked only once the copy is in the list, so a failed append leaves the stack open to a later
  // try.
  markStackRecorded(index);
}

void SoCache::holdViewportDependency(const SoElement *viewport) {
  if (viewport == nullptr || viewport->getDepth() >= depth) return;
  if (viewDependent) {
    addElement(viewport);
    return;
  }
  if (heldViewport != nullptr) return;
  heldViewport = viewport->copyMatchInfo();
  if (heldViewport != nullptr) heldViewport->setDepth(viewport->getDepth());
}

void SoCache::markViewDependent() {
  viewDependent = TRUE;
  if (heldViewport == nullptr) return;
  // addElement makes its own copy, so the held one is deleted afterwards.
  addElement(heldViewport);
  delete heldViewport;
  heldViewport = nullptr;
}

void SoCache::addCacheDependency(const SoCache *cache) {
  if (cache->viewDependent) viewDependent = TRUE;
  for (int i = 0; i < cache->elementsUsed.getLength(); i++) {
    const SoElement *used = static_cast<const SoElement *>(cache->elementsUsed.get(i));
    if (stateGlobal != nullptr)
      addElement(stateGlobal->getConstElement(used->getStackIndex()));
    else
      addElement(used);
  }
}

SbBool SoCache::isValid(const SoState *state) const {
  if (invalidated) return FALSE;
  for (int i = 0; i < elementsUsed.getLength(); i++) {
    const SoElement *used = static_cast<const SoElement *>(elementsUsed.get(i));
    const SoElement *current = state->getConstElement(used->getStackIndex());
    if (current == nullptr || !used->matches(current)) return FALSE;
  }
  if (checkOverrides) {
    const SoTypeList &now = state->getOverriddenTypes();
    if (now.getLength() != overriddenTypes.getLength()) return FALSE;
    for (int i = 0; i < now.getLength(); i++)
      if (now[i] != overriddenTypes[i]) return FALSE;
  }
  return TRUE;
}

// Compares elements only: NULL can come back although isValid fails, because of overrides or
// invalidate.
const SoElement *SoCache::getInvalidElement(const SoState *state) const {
  for (int i = 0; i < elementsUsed.getLength(); i++) {
    const SoElement *used = static_cast<const SoElement *>(elementsUsed.get(i));
    const SoElement *current = state->getConstElement(used->getStackIndex());
    if (current != used && (current == nullptr || !used->matches(current))) return current;
  }
  return nullptr;
}
