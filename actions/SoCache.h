#ifndef GLIMMORA_SOCACHE_H
#define GLIMMORA_SOCACHE_H

#include <cstdint>

#include "SbBasic.h"
#include "SbPList.h"
#include "SoType.h"

class SoElement;
class SoState;

// A cache built during a traversal: it records copies of the elements set
// outside it that its result depends on, and the overridden element types
// at its start, so that it can tell later whether the state still
// matches. Caches are reference counted.
class SoCache {
 public:
  // A cache opened at the state's current depth, with room for the
  // number of elements it is expected to record.
  explicit SoCache(SoState *state, int expectedElements = 8);

  // Takes over every dependency of the other cache: with a state being
  // extended (SoCacheElement::addCacheDependency), the elements current
  // in that state; otherwise the other cache's own copies.
  virtual void addCacheDependency(const SoCache *cache);
  virtual void adjustCacheDepth(int) {}

  void ref() { refCount++; }
  // At zero references the cache is destroyed (with the state, when one
  // is at hand, so that GL resources can be freed at once).
  void unref(SoState *state = nullptr);
  int getRefCount() const { return refCount; }

  // Records a copy of an element set outside the cache, once per stack.
  void addElement(const SoElement *elt);
  // Whether the state's elements and overrides still match the recording.
  virtual SbBool isValid(const SoState *state) const;
  // The state's element of the first recorded stack that no longer
  // matches, or NULL.
  const SoElement *getInvalidElement(const SoState *state) const;
  void invalidate() { invalidated = TRUE; }

  // A camera in the cache reads the viewport region set outside it (the
  // element); the view it sets may be read by nothing in the cache, which
  // then depends neither on the viewport nor on the camera's fields. The
  // viewport is held until something in the cache reads the view a camera
  // in it set (markViewDependent): it is then recorded as a dependency.
  void holdViewportDependency(const SoElement *viewport);
  void markViewDependent();
  // Whether something in the cache read the view a camera in it set (or
  // such a cache it took the dependencies of did).
  SbBool dependsOnView() const { return viewDependent; }

  int getNumElementsUsed() const { return elementsUsed.getLength(); }
  const SoElement *getElementUsed(int i) const { return static_cast<const SoElement *>(elementsUsed.get(i)); }
  int getDepth() const { return depth; }

 protected:
  // Whether validity also compares the state's overridden element types
  // (on by default).
  void setCheckOverrides(SbBool check) { checkOverrides = check; }
  virtual void destroy(SoState *state);
  virtual ~SoCache();

 private:
  friend class SoCacheElement;
  // The state whose open caches are being extended; NULL otherwise.
  static SoState *stateGlobal;

  // Whether a stack's element is recorded, one bit per stack index: in
  // the cache itself for the stacks a program usually has, else on the
  // heap.
  enum { kInlineFlagWords = 4 };
  bool isStackRecorded(int index) const { return (flagWords[index >> 5] >> (index & 31)) & 1u; }
  void markStackRecorded(int index) { flagWords[index >> 5] |= 1u << (index & 31); }

  SbPList elementsUsed;
  uint32_t inlineFlags[kInlineFlagWords];
  uint32_t *flagWords;
  int numFlags;
  SoTypeList overriddenTypes;
  SbBool checkOverrides;
  int refCount;
  SbBool invalidated;
  int depth;
  SbBool viewDependent = FALSE;
  SoElement *heldViewport = nullptr;
};

#endif
