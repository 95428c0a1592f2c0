/*
 * Tracks the caches being built, one per state level that sets one, and passes on to them what the
 * traversal reads or does. set takes a reference and marks the state's cache as open; pop releases
 * the reference and restores the mark for the level below. The other static methods walk outwards
 * from the current instance and stop at the first one without a cache, so setting NULL at a level
 * shields the caches outside it from these reports.
 */
#include "SoCacheElement.h"

#include "SoCache.h"
#include "SoDebugError.h"
#include "SoGLRenderCache.h"
#include "SoProjectionMatrixElement.h"
#include "SoState.h"
#include "SoViewVolumeElement.h"
#include "SoViewingMatrixElement.h"
#include "SoViewportRegionElement.h"

SO_ELEMENT_SOURCE(SoCacheElement);
SbBool SoCacheElement::invalidated = FALSE;

void SoCacheElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoCacheElement, SoElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoCacheElement::SoCacheElement() : cache(nullptr) {}

SoCacheElement::~SoCacheElement() {
  if (cache != nullptr) cache->unref();
}

void SoCacheElement::init(SoState *) { cache = nullptr; }

// Clearing without an unref is right because pop has already released the cache of an instance
// that is used again.
void SoCacheElement::push(SoState *) { cache = nullptr; }

void SoCacheElement::pop(SoState *state, const SoElement *prevTopElement) {
  SoCacheElement *popped = const_cast<SoCacheElement *>(static_cast<const SoCacheElement *>(prevTopElement));
  if (popped->cache != nullptr) {
    popped->cache->unref();
    popped->cache = nullptr;
  }
  // This instance is the current one again, so its own cache decides whether recording goes on.
  state->setCacheOpen(cache != nullptr);
}

void SoCacheElement::set(SoState *state, SoCache *newCache) {
  SoCacheElement *elt = static_cast<SoCacheElement *>(getElement(state, classStackIndex));
  if (elt == nullptr) {
    SoDebugError::post("SoCacheElement::set", "unable to access element");
    return;
  }
  // The new cache is referenced before the old one is released, so setting the same cache again
  // cannot free it.
  if (newCache != nullptr) newCache->ref();
  if (elt->cache != nullptr) elt->cache->unref();
  elt->cache = newCache;
  state->setCacheOpen(newCache != nullptr);
}

SbBool SoCacheElement::anyOpen(SoState *state) {
  const SoCacheElement *elt = static_cast<const SoCacheElement *>(state->getConstElement(classStackIndex));
  return elt != nullptr && elt->cache != nullptr;
}

namespace {
// Whether the stack is one of those a camera sets.
bool isViewStack(int index) {
  // The indices are read once, at the first call, so the four element classes must be initialised
  // before then.
  static const int stacks[4] = {SoViewportRegionElement::getClassStackIndex(),
                                SoViewVolumeElement::getClassStackIndex(), SoViewingMatrixElement::getClassStackIndex(),
                                SoProjectionMatrixElement::getClassStackIndex()};
  return index == stacks[0] || index == stacks[1] || index == stacks[2] || index == stacks[3];
}
}  // namespace

void SoCacheElement::addElement(SoState *state, const SoElement *used) {
  const SoCacheElement *elt = static_cast<const SoCacheElement *>(state->getConstElement(classStackIndex));
  // Caches opened at the element's depth or further in do not depend on it.
  while (elt != nullptr && elt->cache != nullptr && elt->getDepth() > used->getDepth()) {
    elt->cache->addElement(used);
    elt = elt->getNextCacheElement();
  }
  // The caches it was set in: a view a camera in them set is read there.
  if (elt == nullptr || elt->cache == nullptr || !isViewStack(used->getStackIndex())) return;
  // Goes on from where the first loop stopped, so caches that recorded the element are not marked
  // here.
  for (; elt != nullptr && elt->cache != nullptr; elt = elt->getNextCacheElement()) elt->cache->markViewDependent();
}

void SoCacheElement::cameraReadsViewport(SoState *state, const SoElement *used) {
  const SoCacheElement *elt = static_cast<const SoCacheElement *>(state->getConstElement(classStackIndex));
  // Uses the same depth test as addElement: a cache that the viewport was set inside is left out.
  for (; elt != nullptr && elt->cache != nullptr && elt->getDepth() > used->getDepth();
       elt = elt->getNextCacheElement())
    elt->cache->holdViewportDependency(used);
}

void SoCacheElement::addCacheDependency(SoState *state, SoCache *usedCache) {
  const SoCacheElement *elt = static_cast<const SoCacheElement *>(state->getConstElement(classStackIndex));
  while (elt != nullptr && elt->cache != nullptr) {
    // The cache's method takes no state, so it is passed through this static for the length of the
    // calls and cleared afterwards.
    SoCache::stateGlobal = state;
    elt->cache->addCacheDependency(usedCache);
    elt = elt->getNextCacheElement();
  }
  SoCache::stateGlobal = nullptr;
}

void SoCacheElement::addViolatorElement(SoState *state, const SoElement *violator) {
  // The cast below is unchecked, so call this only while the open caches are GL render caches.
  const SoCacheElement *elt = static_cast<const SoCacheElement *>(state->getConstElement(classStackIndex));
  for (; elt != nullptr && elt->cache != nullptr; elt = elt->getNextCacheElement())
    static_cast<SoGLRenderCache *>(elt->cache)->addViolator(violator);
}

void SoCacheElement::invalidate(SoState *state) {
  // Set even with no cache open, so a caller can still learn of it through setInvalid.
  invalidated = TRUE;
  const SoCacheElement *elt = static_cast<const SoCacheElement *>(state->getConstElement(classStackIndex));
  for (; elt != nullptr && elt->cache != nullptr; elt = elt->getNextCacheElement()) elt->cache->invalidate();
}

// Returning the old value lets a caller clear the flag, run a traversal, see whether invalidate
// was called and then put the old value back.
SbBool SoCacheElement::setInvalid(SbBool newValue) {
  SbBool old = invalidated;
  invalidated = newValue;
  return old;
}

// Answers FALSE after the error, so a comparison made by mistake counts as a mismatch.
SbBool SoCacheElement::matches(const SoElement *) const {
  SoDebugError::post("SoCacheElement::matches", "cache elements should never be compared!!!");
  return FALSE;
}

SoElement *SoCacheElement::copyMatchInfo() const {
  SoDebugError::post("SoCacheElement::copyMatchInfo", "cache elements should never be copied!");
  return nullptr;
}
