#ifndef GLIMMORA_SOGLRENDERCACHE_H
#define GLIMMORA_SOGLRENDERCACHE_H

#include "SbPList.h"
#include "SoCache.h"

class SoElement;

// A render cache: one GL display list, compiled while it is drawn, with
// the render caches it called and the elements whose GL state must be
// sent again after the list ran.
class SoGLRenderCache : public SoCache {
 public:
  explicit SoGLRenderCache(SoState *state);

  // Makes this the state's open cache and starts the display list.
  void open(SoState *state);
  // Ends the display list.
  void close();
  // Runs the list for the state (open caches take over this cache's
  // dependencies) and makes the violating elements send again.
  void call(SoState *state);
  void addViolator(const SoElement *elt);
  void addCacheDependency(const SoCache *cache) override;

  unsigned long getList() const { return list; }
  SbBool isClosed() const { return closed; }

  // The most bytes the display list of one cache may hold. A cache whose
  // list grows past it stops recording: the list is ended and dropped, the
  // cache becomes invalid (it is never called) and the rest of the
  // traversal draws directly, as it did while the list was compiled.
  // Tests may lower it.
  static int maxListBytes;
  // Applies maxListBytes to the cache the state is building, if any
  // (called between the nodes of a render traversal).
  static void limitOpenCache(SoState *state);
  // Ends the recording of the cache the state is building, if any, and
  // drops it (every open cache is marked invalid): what it was to hold is
  // drawn node by node from then on.
  static void dropOpenCache(SoState *state);

 protected:
  void destroy(SoState *state) override;
  ~SoGLRenderCache() override;

 private:
  unsigned long list;
  int context;
  SbBool listOpen;
  SbBool closed;
  SbPList nestedCaches;
  // Stack indices.
  SbPList violators;
};

#endif
