#ifndef GLIMMORA_SOCACHE_H
#define GLIMMORA_SOCACHE_H

#include "SbBasic.h"
#include "SbPList.h"

class SoElement;
class SoState;

// A cache built during a traversal: it records copies of the elements set
// outside it that it depends on, so that it can tell later whether the
// state still matches. Caches are reference counted.
class SoCache {
 public:
  // A cache opened at the state's current depth.
  explicit SoCache(SoState *state);

  // Takes over every dependency of the other cache: with a state being
  // extended (SoCacheElement::addCacheDependency), the elements current
  // in that state; otherwise the other cache's own copies.
  virtual void addCacheDependency(const SoCache *cache);
  virtual void adjustCacheDepth(int) {}

  void ref() { refCount++; }
  void unref();
  int getRefCount() const { return refCount; }

  // Records a copy of an element set outside the cache, once per stack
  // index.
  void addElement(const SoElement *elt);
  // Whether every recorded element still matches the state.
  virtual SbBool isValid(const SoState *state) const;
  void invalidate() { invalidated = TRUE; }

  int getNumElementsUsed() const { return elementsUsed.getLength(); }
  const SoElement *getElementUsed(int i) const {
    return static_cast<const SoElement *>(elementsUsed.get(i));
  }
  int getDepth() const { return depth; }

 protected:
  virtual ~SoCache();

 private:
  friend class SoCacheElement;
  // The state whose open caches are being extended; NULL otherwise.
  static SoState *stateGlobal;

  SbPList elementsUsed;
  unsigned char *elementsUsedFlags;
  int numFlags;
  int refCount;
  int depth;
  SbBool invalidated;
};

#endif
