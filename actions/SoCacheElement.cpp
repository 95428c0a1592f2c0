/*
 * Keeps the open cache of each state level and passes dependencies on to the open caches. The walk
 * goes from the top element outwards and stops at the first level without a cache. Each element
 * holds a reference to its cache, taken in set and given up on replacement, pop or destruction.
 */
#include "SoCacheElement.h"

#include "SoCache.h"
#include "SoDebugError.h"
#include "SoState.h"

SO_ELEMENT_SOURCE(SoCacheElement);

void SoCacheElement::initClass() { SO_ELEMENT_INIT_CLASS(SoCacheElement, SoElement); }

SoCacheElement::SoCacheElement() : cache(nullptr) {}

SoCacheElement::~SoCacheElement() {
  if (cache != nullptr) cache->unref();
}

void SoCacheElement::init(SoState *) { cache = nullptr; }

// A new level starts without a cache until set gives it one.
void SoCacheElement::push(SoState *) { cache = nullptr; }

// The popped element drops its cache at once, as it may stay allocated for reuse. The state's flag
// then follows the level that is on top again.
void SoCacheElement::pop(SoState *state, const SoElement *prevTopElement) {
  SoCacheElement *popped = const_cast<SoCacheElement *>(static_cast<const SoCacheElement *>(prevTopElement));
  if (popped->cache != nullptr) {
    popped->cache->unref();
    popped->cache = nullptr;
  }
  state->setCacheOpen(cache != nullptr);
}

void SoCacheElement::set(SoState *state, SoCache *newCache) {
  SoCacheElement *elt = static_cast<SoCacheElement *>(getElement(state, classStackIndex));
  if (elt == nullptr) return;
  // The new cache is referenced before the old one is released, so setting the same cache again
  // cannot destroy it.
  if (newCache != nullptr) newCache->ref();
  if (elt->cache != nullptr) elt->cache->unref();
  elt->cache = newCache;
  state->setCacheOpen(newCache != nullptr);
}

SbBool SoCacheElement::anyOpen(SoState *state) {
  const SoCacheElement *elt =
      static_cast<const SoCacheElement *>(state->getConstElement(classStackIndex));
  return elt != nullptr && elt->cache != nullptr;
}

void SoCacheElement::addElement(SoState *state, const SoElement *used) {
  const SoCacheElement *elt =
      static_cast<const SoCacheElement *>(state->getConstElement(classStackIndex));
  while (elt != nullptr && elt->cache != nullptr) {
    elt->cache->addElement(used);
    elt = elt->getNextCacheElement();
  }
}

void SoCacheElement::addCacheDependency(SoState *state, SoCache *usedCache) {
  const SoCacheElement *elt =
      static_cast<const SoCacheElement *>(state->getConstElement(classStackIndex));
  while (elt != nullptr && elt->cache != nullptr) {
    // With this set, each cache records the state's current elements in place of usedCache's
    // copies, and its own depth test drops those set inside it.
    SoCache::stateGlobal = state;
    elt->cache->addCacheDependency(usedCache);
    elt = elt->getNextCacheElement();
  }
  SoCache::stateGlobal = nullptr;
}

SbBool SoCacheElement::matches(const SoElement *) const {
  SoDebugError::post("SoCacheElement::matches", "Caches never depend on the cache element");
  return FALSE;
}

SoElement *SoCacheElement::copyMatchInfo() const {
  SoDebugError::post("SoCacheElement::copyMatchInfo", "Caches never depend on the cache element");
  return nullptr;
}
