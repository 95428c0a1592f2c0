#ifndef GLIMMORA_SOGLRENDERCACHE_H
#define GLIMMORA_SOGLRENDERCACHE_H

#include <cstddef>
#include <utility>
#include <vector>

#include "SbPList.h"
#include "SoCache.h"

class SoElement;
class SoGLCacheList;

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
  // dependencies) and makes the violating elements send again. The first
  // run is charged what the replay adds to the list (see getBytesHeld);
  // where that finds no room the cache is dropped instead and FALSE
  // returned: nothing ran, its part is to be drawn node by node.
  SbBool call(SoState *state);
  void addViolator(const SoElement *elt);
  void addCacheDependency(const SoCache *cache) override;

  // Whether its display list is being compiled, and whether any cache's is
  // (a shape asks that before it looks for the cache its state records).
  SbBool isRecording() const { return listOpen; }
  static SbBool anyRecording() { return listsOpen > 0; }
  // Something its list calls and that must live as long as the cache does
  // (a kept list called by reference): release(thing) is called once the
  // cache is gone. (The same thing held again in a row is held once.)
  void holdCalled(void *thing, void (*release)(void *thing));

  unsigned long getList() const { return list; }
  SbBool isClosed() const { return closed; }
  // Dropped (for room, or past maxListBytes): never called again, and let
  // go by its separator's list at the first chance.
  SbBool isDropped() const { return dropped; }

  // The most bytes the display list of one cache may hold. A cache whose
  // list grows past it, or past what the caches have room for, stops
  // recording where it stands (the GL drops the list as it would grow past
  // that, between the vertices of one large shape too): the list is
  // dropped, the cache becomes invalid (it is never called) and the rest
  // of the traversal draws directly, as it did while the list was
  // compiled. Tests may lower it.
  static int maxListBytes;
  // Applies maxListBytes and what the caches may hold to the cache the
  // state is building, if any, caches of less value making room (called
  // between the nodes of a render traversal), and sets again what its list
  // may grow to before the next.
  static void limitOpenCache(SoState *state);
  // Ends the recording of the cache the state is building, if any, and
  // drops it (every open cache is marked invalid): what it was to hold is
  // drawn node by node from then on. It may be called while a shape is
  // drawn (between glBegin and glEnd): the shape goes on, drawn directly.
  static void dropOpenCache(SoState *state);

  // The bytes the render caches hold together (their display lists'
  // records, about what each list's replay adds once it has run, and about
  // what each cache takes besides) with what is held besides them
  // (holdBesides), and the most they may hold (none set: no bound). A cache that would take them past it is not made:
  // none is opened once they are there, one whose recording would pass it is dropped as one past maxListBytes is, and
  // one whose first run would pass it is dropped before it runs. (A list compiled but never run is charged its records
  // only.)
  static size_t getBytesHeld() { return bytesHeld; }
  static void setBytesAllowed(size_t bytes);
  static size_t getBytesAllowed() { return bytesAllowed; }
  // The allowance as set (heedHeap lowers it from there).
  static size_t getBytesAllowedAsSet() { return allowedAsSet; }
  // Lowers what the caches may hold now by what the heap grew by, since
  // the allowance was set, beyond what they count (what is held for them
  // and not counted, estimates short of the real figures), or puts it back
  // where they count more than it grew by; past it, caches are dropped,
  // the least value first. Called before a render of a world. Measuring
  // the heap walks the allocator's free blocks, which in the heap of a
  // large world takes tens of milliseconds: it is measured again only once
  // fifty times what the last measure took has passed (at every render
  // where it is quick), so that it takes at most a fiftieth of the time.
  static void heedHeap();
  // Whether no cache may be made now.
  static SbBool isFull() { return bytesHeld >= bytesAllowed; }
  // Whether a new cache may be opened: there is room for one as large as
  // the last one given up for want of room (caches of less value than
  // those made now make room). Without it, a world past its allowance
  // would record caches at every render only to drop them again.
  static SbBool roomForNew(SoState *state);
  // The caches opened so far (for tests).
  static unsigned long getCachesOpened() { return cachesOpened; }
  // The value of the caches made from now on (0 the least, up to
  // MAX_VALUE), and the dropping of every cache of less value than value
  // (with the caches that call one of them, which would call a list that
  // is gone): their lists are deleted (with the state's context, or once
  // their context is current again) and they are never called again.
  static constexpr int MAX_VALUE = 7;
  static void setValueOfNew(int value);
  static void dropBelow(int value, SoState *state);
  // Makes room for bytes more, dropping caches of less value than those
  // made now (the least first, each value the least recently made first);
  // whether they fit then.
  static SbBool makeRoom(size_t bytes, SoState *state);
  // The bytes held by the caches of each value (for tests).
  static size_t getBytesHeld(int value);
  // What the world holds besides its render caches, counted in what they
  // hold (getBytesHeld) and never dropped for room: its separators' boxes
  // and lists of caches, the lists kept for its shapes (their owners let
  // them go, or keep none, where there is no room). Past the allowance,
  // caches are dropped for them, the least value first.
  static void holdBesides(size_t bytes);
  static void releaseBesides(size_t bytes) {
    bytesHeld -= bytes;
    bytesBesides -= bytes;
  }
  static size_t getBytesBesides() { return bytesBesides; }
  // About what the GL holds for a list of records bytes once it has run:
  // the records, and what its first replay adds for the runs it draws.
  static size_t listBytesOnceRun(size_t records);

 protected:
  void destroy(SoState *state) override;
  ~SoGLRenderCache() override;

 private:
  unsigned long list;
  int context;
  SbBool listOpen;
  SbBool closed;
  SbBool dropped = FALSE;
  SbPList nestedCaches;
  // The caches whose lists call this one's (not referenced: each holds
  // this one, and leaves the list as it goes).
  SbPList callers;
  // The separator's list that holds it (NULL: none does any more).
  friend class SoGLCacheList;
  SoGLCacheList *owner = nullptr;
  // About what the cache takes besides its list: itself, the copies of
  // the elements it depends on, its lists of others.
  size_t objectBytes() const;
  // Stack indices.
  SbPList violators;
  // What its list calls and holds (holdCalled).
  std::vector<std::pair<void *, void (*)(void *)>> called;
  // Sets what the list being compiled may hold (the GL drops it past that):
  // listLimit, the room the caches have left where that is less than
  // maxListBytes (limitedByRoom).
  void limitList();
  size_t listLimit = 0;
  SbBool limitedByRoom = FALSE;
  // Drops the list being compiled, wherever the GL stands (between glBegin
  // and glEnd too), its name freed later.
  void dropList();
  // The list being compiled is gone (the GL dropped it, or opened none):
  // the cache is dropped as dropOpenCache drops it (state: the open caches
  // of the state marked invalid too, where given).
  void lostList(SoState *state);
  // What this cache counts for in bytesHeld (0 until it is closed, and
  // once it is dropped), what its first run will add to it (the replay's
  // estimate; 0 once it ran), its value, and its place in the list of the
  // caches of that value that hold bytes (least recently made first).
  size_t bytes = 0;
  size_t replayBytes = 0;
  int value = 0;
  SoGLRenderCache *prevHeld = nullptr, *nextHeld = nullptr;
  void hold(size_t listBytes);
  // Charges replayBytes before the first run, making room for it; FALSE
  // (the cache dropped) where there is none, or where the caches hold more
  // than they may.
  SbBool chargeReplay(SoState *state);
  void release();
  void drop(SoState *state);
  // drop, for want of room after taking `taken` bytes: no cache as large
  // is opened until there is.
  void dropForRoom(SoState *state, size_t taken) {
    refusedBytes = taken;
    drop(state);
  }
  // Drops caches, the least value first, until they hold no more than
  // they may (or none is left).
  static void shed();
  // Drops caches of value below `below`, the least first, until `more`
  // bytes fit beside what they hold; whether they fit.
  static SbBool makeRoomBelow(int below, size_t more, SoState *state);
  static size_t bytesHeld, bytesAllowed, bytesBesides;
  // The bytes of the last cache given up for want of room (0: none since
  // the allowance or the value of new caches last changed).
  static size_t refusedBytes;
  static unsigned long cachesOpened;
  static int listsOpen;
  // The allowance as set, and the heap and what was held then.
  static size_t allowedAsSet, heapAtSet, heldAtSet;
  static double nextHeapLook;
  static int valueOfNew;
  static size_t heldByValue[MAX_VALUE + 1];
  static SoGLRenderCache *firstHeld[MAX_VALUE + 1], *lastHeld[MAX_VALUE + 1];
};

#endif
