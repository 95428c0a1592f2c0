#include "SoGLRenderCache.h"

#include <GL/gl.h>

#include <time.h>

#include <cstdint>

#include "SoCacheElement.h"
#include "SoElement.h"
#include "SoGLCacheList.h"
#include "SoGLCacheContextElement.h"
#include "SoReadBudget.h"
#include "SoState.h"

namespace {
void *indexToPointer(int i) { return reinterpret_cast<void *>(static_cast<intptr_t>(i)); }
int pointerToIndex(const void *p) { return static_cast<int>(reinterpret_cast<intptr_t>(p)); }
}  // namespace

int SoGLRenderCache::maxListBytes = 64 << 20;
size_t SoGLRenderCache::bytesHeld = 0;
size_t SoGLRenderCache::bytesAllowed = SIZE_MAX;
size_t SoGLRenderCache::bytesBesides = 0;
size_t SoGLRenderCache::refusedBytes = 0;
unsigned long SoGLRenderCache::cachesOpened = 0;
int SoGLRenderCache::listsOpen = 0;
size_t SoGLRenderCache::allowedAsSet = SIZE_MAX;
size_t SoGLRenderCache::heapAtSet = 0;
size_t SoGLRenderCache::heldAtSet = 0;
double SoGLRenderCache::nextHeapLook = 0.0;
int SoGLRenderCache::valueOfNew = SoGLRenderCache::MAX_VALUE;
size_t SoGLRenderCache::heldByValue[MAX_VALUE + 1] = {};
SoGLRenderCache *SoGLRenderCache::firstHeld[MAX_VALUE + 1] = {};
SoGLRenderCache *SoGLRenderCache::lastHeld[MAX_VALUE + 1] = {};

namespace {
// What the allocator takes for a block besides its bytes, what a copy of
// an element takes about (with its block), and what the GL takes for a
// list: its record and name, and for each byte of its records what its
// first replay adds for the runs it draws (their distinct vertices with
// normal and texture coordinates, and their schedule: measured, about
// three times the records of a list of lit triangles).
constexpr size_t kBlockOverhead = 16;
constexpr size_t kElementCopyBytes = 96;
constexpr size_t kListOverhead = 96;
constexpr size_t kListFactor = 4;

double monotonicSeconds() {
  timespec t;
  if (clock_gettime(CLOCK_MONOTONIC, &t) != 0) return 0.0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The bytes of the list being compiled.
size_t openListBytes() {
  GLint bytes = 0;
  glGetIntegerv(GL_LIST_SIZE_KRV, &bytes);
  return bytes > 0 ? size_t(bytes) : 0;
}

// Whether list is the one being compiled (the GL drops a list that passes
// its limit, and opens none where it cannot).
bool compiling(unsigned long list) {
  GLint index = 0;
  glGetIntegerv(GL_LIST_INDEX, &index);
  return index != 0 && static_cast<unsigned long>(index) == list;
}
}  // namespace

SoGLRenderCache::SoGLRenderCache(SoState *state)
    // A separator's shapes read about a dozen elements set outside it.
    : SoCache(state, 16), list(0), context(0), listOpen(FALSE), closed(FALSE) {}

SoGLRenderCache::~SoGLRenderCache() {
  // A list still being compiled is dropped before anything is freed.
  if (listOpen) dropList();
  release();
  for (int i = 0; i < nestedCaches.getLength(); i++) {
    SoGLRenderCache *nested = static_cast<SoGLRenderCache *>(nestedCaches.get(i));
    const int at = nested->callers.find(this);
    if (at >= 0) nested->callers.remove(at);
    nested->unref(nullptr);
  }
  // (Its list, freed already or with the next render, is never run again.)
  for (const auto &held : called) held.second(held.first);
}

void SoGLRenderCache::holdCalled(void *thing, void (*release)(void *)) {
  // (A list that calls the same kept list again and again holds it once;
  // a few back are looked at, for shapes of two or three kinds in turn.)
  const size_t n = called.size();
  for (size_t back = 1; back <= 4 && back <= n; back++)
    if (called[n - back].first == thing) {
      release(thing);
      return;
    }
  called.emplace_back(thing, release);
}

void SoGLRenderCache::open(SoState *state) {
  cachesOpened++;
  value = valueOfNew;
  SoCacheElement::set(state, this);
  context = SoGLCacheContextElement::get(state);
  list = glGenLists(1);
  glNewList(static_cast<GLuint>(list), GL_COMPILE_AND_EXECUTE);
  listOpen = TRUE;
  listsOpen++;
  if (!compiling(list)) {
    // No list could be opened: nothing is recorded, the part is drawn.
    lostList(state);
    return;
  }
  limitList();
}

void SoGLRenderCache::limitList() {
  // What the list may hold: what the caches may hold besides what they
  // hold and this cache's own bytes, and no more than maxListBytes. The GL
  // drops it once it would grow past that, wherever it stands (between
  // the vertices of one large shape too), and it is drawn directly from
  // there; what it may hold is set again between nodes, as room is made.
  const size_t own = objectBytes();
  const size_t room = bytesAllowed > bytesHeld + own ? bytesAllowed - bytesHeld - own : 0;
  const size_t most = maxListBytes > 0 ? size_t(maxListBytes) : 0;
  limitedByRoom = room < most;
  listLimit = limitedByRoom ? room : most;
  glListLimitKRV(static_cast<GLuint>(list), listLimit < UINT32_MAX ? static_cast<GLuint>(listLimit) : UINT32_MAX);
}

void SoGLRenderCache::dropList() {
  // (Also between glBegin and glEnd, where a shape being drawn goes on
  // being drawn directly; the name is freed with the next render in its
  // context, or once the world is gone.)
  glListLimitKRV(static_cast<GLuint>(list), 0);
  listOpen = FALSE;
  listsOpen--;
  SoGLCacheContextElement::freeList(nullptr, context, list, 1);
}

void SoGLRenderCache::lostList(SoState *state) {
  // As dropOpenCache does, the GL having dropped the list already (or
  // opened none): its name is still this cache's. Dropped for want of
  // room, no cache as large is opened until there is room for it.
  if (limitedByRoom) refusedBytes = listLimit + objectBytes() + 1;
  dropList();
  dropped = TRUE;
  invalidate();
  if (state != nullptr) SoCacheElement::invalidate(state);
}

void SoGLRenderCache::close() {
  if (!listOpen) return;
  // The GL dropped the list, as it grew past what it may hold.
  if (!compiling(list)) {
    lostList(nullptr);
    return;
  }
  const size_t listBytes = openListBytes();
  glEndList();
  listOpen = FALSE;
  listsOpen--;
  closed = TRUE;
  hold(listBytes);
}

size_t SoGLRenderCache::objectBytes() const {
  return sizeof(SoGLRenderCache) + kBlockOverhead +
         size_t(getNumElementsUsed()) * (kElementCopyBytes + sizeof(void *)) +
         size_t(nestedCaches.getLength() + callers.getLength() + violators.getLength()) * sizeof(void *) +
         called.capacity() * sizeof(called[0]) + kListOverhead;
}

void SoGLRenderCache::hold(size_t listBytes) {
  bytes = listBytes + objectBytes();
  replayBytes = (kListFactor - 1) * listBytes;
  bytesHeld += bytes;
  heldByValue[value] += bytes;
  prevHeld = lastHeld[value];
  nextHeld = nullptr;
  if (prevHeld != nullptr)
    prevHeld->nextHeld = this;
  else
    firstHeld[value] = this;
  lastHeld[value] = this;
}

void SoGLRenderCache::release() {
  if (bytes == 0) return;
  bytesHeld -= bytes;
  heldByValue[value] -= bytes;
  bytes = 0;
  if (prevHeld != nullptr)
    prevHeld->nextHeld = nextHeld;
  else
    firstHeld[value] = nextHeld;
  if (nextHeld != nullptr)
    nextHeld->prevHeld = prevHeld;
  else
    lastHeld[value] = prevHeld;
  prevHeld = nextHeld = nullptr;
}

void SoGLRenderCache::drop(SoState *state) {
  // Kept until the end, whatever its callers let go of.
  ref();
  release();
  invalidate();
  dropped = TRUE;
  const SbBool wasOpen = listOpen;
  // Being compiled (it calls a list that goes): the rest is drawn
  // directly, as when a cache is dropped for its size.
  if (listOpen) dropList();
  if (closed) {
    closed = FALSE;
    SoGLCacheContextElement::freeList(state, context, list, 1);
  }
  // The caches that call this one's list go too (a list being compiled
  // that calls it is never called: it is invalid from now on).
  while (callers.getLength() > 0) {
    SoGLRenderCache *caller = static_cast<SoGLRenderCache *>(callers.get(callers.getLength() - 1));
    callers.remove(callers.getLength() - 1);
    caller->drop(state);
  }
  // Its separator lets go of it now (the one being compiled, when it
  // closes and is next drawn).
  if (!wasOpen && owner != nullptr) owner->letGo(this, state);
  unref(state);
}

void SoGLRenderCache::setValueOfNew(int v) {
  const int value = v < 0 ? 0 : (v > MAX_VALUE ? MAX_VALUE : v);
  if (value != valueOfNew) refusedBytes = 0;
  valueOfNew = value;
}

SbBool SoGLRenderCache::roomForNew(SoState *state) {
  return bytesHeld + refusedBytes < bytesAllowed || makeRoom(refusedBytes + 1, state);
}

void SoGLRenderCache::dropBelow(int v, SoState *state) {
  for (int below = 0; below < v && below <= MAX_VALUE; below++)
    while (firstHeld[below] != nullptr) firstHeld[below]->drop(state);
}

SbBool SoGLRenderCache::makeRoom(size_t more, SoState *state) { return makeRoomBelow(valueOfNew, more, state); }

SbBool SoGLRenderCache::makeRoomBelow(int below, size_t more, SoState *state) {
  while (bytesHeld + more > bytesAllowed) {
    int lowest = 0;
    while (lowest < below && firstHeld[lowest] == nullptr) lowest++;
    if (lowest >= below) return FALSE;
    firstHeld[lowest]->drop(state);
  }
  return TRUE;
}

void SoGLRenderCache::setBytesAllowed(size_t bytes) {
  bytesAllowed = allowedAsSet = bytes;
  refusedBytes = 0;
  heapAtSet = bytes == SIZE_MAX ? 0 : SoReadBudget::heapInUse();
  heldAtSet = bytesHeld;
  nextHeapLook = 0.0;
}

void SoGLRenderCache::heedHeap() {
  if (allowedAsSet == SIZE_MAX) return;
  const double now = monotonicSeconds();
  if (now < nextHeapLook) return;
  const size_t heap = SoReadBudget::heapInUse();
  nextHeapLook = now + 50.0 * (monotonicSeconds() - now);
  const size_t grew = heap > heapAtSet ? heap - heapAtSet : 0;
  const size_t counted = bytesHeld > heldAtSet ? bytesHeld - heldAtSet : 0;
  const size_t uncounted = grew > counted ? grew - counted : 0;
  bytesAllowed = allowedAsSet - (uncounted < allowedAsSet ? uncounted : allowedAsSet);
  // Past it (the heap grew): caches go before the render (their lists
  // freed as it starts).
  shed();
}

void SoGLRenderCache::holdBesides(size_t bytes) {
  bytesHeld += bytes;
  bytesBesides += bytes;
  // (Lists dropped outside their context's render are freed at its next.)
  shed();
}

void SoGLRenderCache::shed() { makeRoomBelow(MAX_VALUE + 1, 0, nullptr); }

size_t SoGLRenderCache::listBytesOnceRun(size_t records) { return kListOverhead + kListFactor * records; }

size_t SoGLRenderCache::getBytesHeld(int v) { return v >= 0 && v <= MAX_VALUE ? heldByValue[v] : 0; }

namespace {
// The render cache a render traversal is building (the caches it opens are
// render caches), or NULL.
SoGLRenderCache *openCache(SoState *state) {
  const SoCacheElement *elt =
      static_cast<const SoCacheElement *>(state->getConstElement(SoCacheElement::getClassStackIndex()));
  if (elt == nullptr || elt->getCache() == nullptr) return nullptr;
  return static_cast<SoGLRenderCache *>(elt->getCache());
}
}  // namespace

void SoGLRenderCache::limitOpenCache(SoState *state) {
  SoGLRenderCache *cache = openCache(state);
  if (cache == nullptr || !cache->listOpen) return;
  // Dropped by the GL past what it could hold when it was last looked at.
  if (!compiling(cache->list)) {
    cache->lostList(state);
    return;
  }
  const size_t bytes = openListBytes();
  if (bytes > size_t(maxListBytes)) {
    dropOpenCache(state);
    return;
  }
  // Past what the caches may hold: caches of less value make room, or
  // this one is not made (it may have gone with them already).
  const size_t need = bytes + cache->objectBytes();
  if (bytesHeld + need > bytesAllowed && !makeRoom(need, state) && cache->listOpen) {
    refusedBytes = need;
    dropOpenCache(state);
    return;
  }
  if (cache->listOpen) cache->limitList();
}

void SoGLRenderCache::dropOpenCache(SoState *state) {
  SoGLRenderCache *cache = openCache(state);
  if (cache == nullptr) return;
  if (cache->listOpen) cache->dropList();
  cache->dropped = TRUE;
  SoCacheElement::invalidate(state);
}

SbBool SoGLRenderCache::chargeReplay(SoState *state) {
  // (Past the allowance already, as what is held besides the caches grew
  // after they were made, a cache met gives way as one whose first run
  // finds no room does.)
  if (bytesHeld + replayBytes > bytesAllowed) {
    // Kept while caches of less value make room (it may go with them).
    ref();
    const SbBool room = makeRoom(replayBytes, state) && !dropped;
    if (!room && !dropped) dropForRoom(state, bytes + replayBytes);
    unref(state);
    if (!room) return FALSE;
  }
  bytes += replayBytes;
  bytesHeld += replayBytes;
  heldByValue[value] += replayBytes;
  replayBytes = 0;
  return TRUE;
}

SbBool SoGLRenderCache::call(SoState *state) {
  if (!chargeReplay(state)) return FALSE;
  SoCacheElement::addCacheDependency(state, this);
  glCallList(static_cast<GLuint>(list));
  for (int i = 0; i < violators.getLength(); i++) {
    const SoElement *elt = state->getConstElement(pointerToIndex(violators.get(i)));
    if (elt != nullptr) const_cast<SoElement *>(elt)->pop(state, nullptr);
  }
  return TRUE;
}

void SoGLRenderCache::addViolator(const SoElement *elt) {
  void *index = indexToPointer(elt->getStackIndex());
  if (violators.find(index) < 0) violators.append(index);
}

void SoGLRenderCache::addCacheDependency(const SoCache *cache) {
  SoCache::addCacheDependency(cache);
  const SoGLRenderCache *other = static_cast<const SoGLRenderCache *>(cache);
  SoGLRenderCache *nested = const_cast<SoGLRenderCache *>(other);
  nestedCaches.append(nested);
  nested->ref();
  nested->callers.append(this);
  for (int i = 0; i < other->violators.getLength(); i++)
    if (violators.find(other->violators.get(i)) < 0) violators.append(other->violators.get(i));
}

void SoGLRenderCache::destroy(SoState *state) {
  if (listOpen) dropList();
  if (closed) SoGLCacheContextElement::freeList(state, context, list, 1);
  SoCache::destroy(state);
}
