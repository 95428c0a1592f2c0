#ifndef GLIMMORA_SOCACHEELEMENT_H
#define GLIMMORA_SOCACHEELEMENT_H

#include "SoSubElement.h"

class SoCache;

// The cache being built at a depth of the traversal (NULL when none). The
// instances below it in the state hold the caches opened further out.
class SoCacheElement : public SoElement {
  SO_ELEMENT_HEADER(SoCacheElement)

  // Opens the cache at the state's current depth (the element references
  // it until popped).
  static void set(SoState *state, SoCache *cache);
  SoCache *getCache() const { return cache; }
  // The cache element below this one.
  SoCacheElement *getNextCacheElement() const { return static_cast<SoCacheElement *>(getNextInStack()); }
  static SbBool anyOpen(SoState *state);

  // Records the element as a dependency of every open cache it was set
  // outside of; the caches a camera set it in (the view: viewport,
  // volume, viewing and projection matrices) are marked as depending on
  // the view.
  static void addElement(SoState *state, const SoElement *elt);
  // A camera reads the viewport region (elt) to set the view: every open
  // cache holds it as a dependency for when something in it reads the
  // view (SoCache::holdViewportDependency).
  static void cameraReadsViewport(SoState *state, const SoElement *elt);
  // Every open render cache must make the element send its value again
  // after its list has been called.
  static void addViolatorElement(SoState *state, const SoElement *elt);
  // Marks every open cache invalid (and remembers that something did).
  static void invalidate(SoState *state);
  // Sets the invalidation flag; returns its former value.
  static SbBool setInvalid(SbBool newValue);
  // Gives every open cache of the state the dependencies of the cache.
  static void addCacheDependency(SoState *state, SoCache *cache);

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;
  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;

 private:
  SoCache *cache;
  static SbBool invalidated;
};

#endif
