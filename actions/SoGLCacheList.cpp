#include "SoGLCacheList.h"

#include "SoCacheElement.h"
#include "SoDebugError.h"
#include "SoElement.h"
#include "SoGLRenderAction.h"
#include "SoGLRenderCache.h"
#include "SoState.h"

namespace {
// What a separator's list of caches takes (with its blocks) once its
// entries are made: a world of many separators holds many, counted with
// its render caches.
size_t heldFor(int maxCaches) {
  return sizeof(SoGLCacheList) + 16 + size_t(maxCaches > 0 ? maxCaches : 0) * (3 * sizeof(void *) + 16);
}
}  // namespace

SoGLCacheList::SoGLCacheList(int numCaches)
    : mru(nullptr),
      maxCaches(numCaches),
      numEntries(0),
      openEntry(nullptr),
      threshold(1),
      numUsed(0),
      invalidElement(nullptr),
      savedInvalid(FALSE) {
  SoGLRenderCache::holdBesides(heldFor(maxCaches));
}

SoGLCacheList::~SoGLCacheList() {
  SoGLRenderCache::releaseBesides(heldFor(maxCaches));
  if (mru != nullptr) {
    mru->prev->next = nullptr;  // open the circle
    for (Entry *e = mru; e != nullptr;) {
      Entry *next = e->next;
      if (e->cache != nullptr) {
        e->cache->owner = nullptr;
        e->cache->unref(nullptr);
      }
      delete e;
      e = next;
    }
  }
  delete invalidElement;
}

SbBool SoGLCacheList::call(SoGLRenderAction *action) {
  SoState *state = action->getState();
  Entry *e = mru;
  for (int i = 0; i < numEntries; i++, e = e->next) {
    if (e->cache == nullptr) continue;
    if (e->cache->isDropped()) {
      // Never called again: its memory goes now.
      SoGLRenderCache *dropped = e->cache;
      e->cache = nullptr;
      dropped->owner = nullptr;
      dropped->unref(state);
      continue;
    }
    if (!e->cache->isValid(state)) continue;
    // No room for what its first run adds: it was dropped (and let go),
    // its part is drawn node by node.
    if (!e->cache->call(state)) continue;
    // A list runs whole: one that took the render past its end (its abort
    // callback says so now) is not run again; next time its part is drawn
    // node by node, where a render can be ended.
    if (action->abortNow()) e->cache->invalidate();
    setMRU(e);
    numUsed = 0;
    delete invalidElement;
    invalidElement = nullptr;
    threshold = threshold * 3 / 4;
    if (threshold < 1) threshold = 1;
    return TRUE;
  }
  return FALSE;
}

void SoGLCacheList::open(SoGLRenderAction *action, SbBool autoCache) {
  if (openEntry != nullptr) {
    SoDebugError::post("SoGLCacheList::open", "openCache == NULL");
    return;
  }
  SoState *state = action->getState();
  if (SoCacheElement::anyOpen(state) || maxCaches < 1) return;

  Entry *fill = nullptr;
  if (!autoCache) {
    fill = getLRU();
  } else {
    if (invalidElement != nullptr) {
      const SoElement *current = state->getConstElement(invalidElement->getStackIndex());
      if (current != nullptr && invalidElement->matches(current)) {
        numUsed++;
      } else {
        delete invalidElement;
        invalidElement = (current != nullptr) ? current->copyMatchInfo() : nullptr;
        numUsed = 0;
      }
    } else {
      if (mru != nullptr && mru->cache != nullptr) {
        const SoElement *bad = mru->cache->getInvalidElement(state);
        if (bad != nullptr) invalidElement = bad->copyMatchInfo();
      }
      numUsed++;
    }
    if (numUsed > threshold) fill = getLRU();
  }
  // No cache is made while the caches hold all they may, or too much to
  // take one as large as the last one given up for room (after those of
  // less value made room).
  if (fill != nullptr && !SoGLRenderCache::roomForNew(state)) fill = nullptr;

  if (fill != nullptr) {
    blow(state, fill);
    fill->cache = new SoGLRenderCache(state);
    fill->cache->ref();
    fill->cache->owner = this;
    fill->cache->open(state);
    openEntry = fill;
    numUsed = 0;
  } else {
    savedInvalid = SoCacheElement::setInvalid(FALSE);
  }
}

void SoGLCacheList::close(SoGLRenderAction *action) {
  if (openEntry != nullptr) {
    SoGLRenderCache *closing = openEntry->cache;
    if (closing != nullptr) {
      closing->close();
      setMRU(openEntry);
    }
    openEntry = nullptr;
    // Past what the caches may hold with its last records (after those of
    // less value made room): it is not kept.
    if (closing != nullptr && closing->isClosed() &&
        SoGLRenderCache::getBytesHeld() > SoGLRenderCache::getBytesAllowed() &&
        !SoGLRenderCache::makeRoom(0, action->getState()))
      closing->dropForRoom(action->getState(), closing->bytes);
    return;
  }
  if (SoCacheElement::setInvalid(savedInvalid)) {
    SoCacheElement::setInvalid(TRUE);
    numUsed = 0;
  }
}

void SoGLCacheList::invalidateAll() {
  Entry *e = mru;
  for (int i = 0; i < numEntries; i++, e = e->next) {
    if (e->cache == nullptr) continue;
    if (threshold < 100) threshold = (threshold + 1) * 2;
    e->cache->owner = nullptr;
    e->cache->unref(nullptr);
    e->cache = nullptr;
  }
  numUsed = 0;
}

void SoGLCacheList::letGo(SoGLRenderCache *cache, SoState *state) {
  Entry *e = mru;
  for (int i = 0; i < numEntries; i++, e = e->next) {
    if (e->cache != cache) continue;
    // (Not the one being compiled: it is let go once closed and met.)
    if (openEntry == e) return;
    e->cache = nullptr;
    cache->owner = nullptr;
    cache->unref(state);
    return;
  }
}

SoGLCacheList::Entry *SoGLCacheList::getLRU() {
  if (mru == nullptr) {
    mru = new Entry{nullptr, nullptr, nullptr};
    mru->prev = mru->next = mru;
    numEntries = 1;
  } else if (numEntries < maxCaches) {
    Entry *e = new Entry{nullptr, mru->prev, mru};
    mru->prev->next = e;
    mru->prev = e;
    numEntries++;
  }
  return mru->prev;
}

void SoGLCacheList::setMRU(Entry *entry) {
  if (entry == mru) return;
  entry->prev->next = entry->next;
  entry->next->prev = entry->prev;
  entry->next = mru;
  entry->prev = mru->prev;
  mru->prev->next = entry;
  mru->prev = entry;
  mru = entry;
}

void SoGLCacheList::setLRU(Entry *entry) {
  if (entry == mru->prev) return;
  setMRU(entry);
  mru = mru->next;
}

void SoGLCacheList::blow(SoState *state, Entry *entry) {
  if (entry->cache == nullptr) return;
  entry->cache->owner = nullptr;
  entry->cache->unref(state);
  entry->cache = nullptr;
  setLRU(entry);
  numUsed = 0;
  if (threshold < 100) threshold = (threshold + 1) * 2;
}
