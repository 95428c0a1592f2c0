#ifndef GLIMMORA_SOGLCACHELIST_H
#define GLIMMORA_SOGLCACHELIST_H

#include "SbBasic.h"

class SoElement;
class SoGLRenderAction;
class SoGLRenderCache;
class SoState;

// The few render caches of one separator, most recently used first. With
// automatic caching a cache is built only after more than `threshold`
// renders in which the element that broke the last cache kept its value;
// every dropped cache raises the threshold, every hit lowers it.
class SoGLCacheList {
 public:
  explicit SoGLCacheList(int numCaches = 2);
  ~SoGLCacheList();
  SoGLCacheList(const SoGLCacheList &) = delete;
  SoGLCacheList &operator=(const SoGLCacheList &) = delete;

  // Calls the first valid cache; TRUE when one was called.
  SbBool call(SoGLRenderAction *action);
  // Opens a cache when one is to be built (never inside another open
  // cache). A second open before close is refused with a debug error.
  void open(SoGLRenderAction *action, SbBool autoCache = TRUE);
  // Ends the open cache (after the children were traversed and the state
  // popped).
  void close(SoGLRenderAction *action);
  // Drops every cache (something below changed).
  void invalidateAll();
  // Lets go of one of its caches (SoGLRenderCache dropped it).
  void letGo(SoGLRenderCache *cache, SoState *state);

  int getThreshold() const { return threshold; }
  int getNumUsed() const { return numUsed; }

 protected:
  struct Entry {
    SoGLRenderCache *cache;
    Entry *prev;
    Entry *next;
  };
  Entry *getLRU();
  void setMRU(Entry *entry);
  void setLRU(Entry *entry);
  void blow(SoState *state, Entry *entry);

 private:
  Entry *mru;
  int maxCaches;
  int numEntries;
  Entry *openEntry;
  int threshold;
  int numUsed;
  SoElement *invalidElement;
  SbBool savedInvalid;
};

#endif
