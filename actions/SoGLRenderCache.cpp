#include "SoGLRenderCache.h"

#include <GL/gl.h>

#include "SoCacheElement.h"
#include "SoElement.h"
#include "SoGLCacheContextElement.h"
#include "SoState.h"

namespace {
void *indexToPointer(int i) { return reinterpret_cast<void *>(static_cast<intptr_t>(i)); }
int pointerToIndex(const void *p) { return static_cast<int>(reinterpret_cast<intptr_t>(p)); }
}  // namespace

int SoGLRenderCache::maxListBytes = 64 << 20;

SoGLRenderCache::SoGLRenderCache(SoState *state)
    // A separator's shapes read about a dozen elements set outside it.
    : SoCache(state, 16), list(0), context(0), listOpen(FALSE), closed(FALSE) {}

SoGLRenderCache::~SoGLRenderCache() {
  // A list still being compiled is ended before anything is freed.
  if (listOpen) glEndList();
  for (int i = 0; i < nestedCaches.getLength(); i++)
    static_cast<SoGLRenderCache *>(nestedCaches.get(i))->unref(nullptr);
}

void SoGLRenderCache::open(SoState *state) {
  SoCacheElement::set(state, this);
  context = SoGLCacheContextElement::get(state);
  list = glGenLists(1);
  glNewList(static_cast<GLuint>(list), GL_COMPILE_AND_EXECUTE);
  listOpen = TRUE;
}

void SoGLRenderCache::close() {
  if (!listOpen) return;
  glEndList();
  listOpen = FALSE;
  closed = TRUE;
}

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
  GLint bytes = 0;
  glGetIntegerv(GL_LIST_SIZE_KRV, &bytes);
  if (bytes > maxListBytes) dropOpenCache(state);
}

void SoGLRenderCache::dropOpenCache(SoState *state) {
  SoGLRenderCache *cache = openCache(state);
  if (cache == nullptr) return;
  if (cache->listOpen) {
    glEndList();
    glDeleteLists(static_cast<GLuint>(cache->list), 1);
    cache->listOpen = FALSE;
  }
  SoCacheElement::invalidate(state);
}

void SoGLRenderCache::call(SoState *state) {
  SoCacheElement::addCacheDependency(state, this);
  glCallList(static_cast<GLuint>(list));
  for (int i = 0; i < violators.getLength(); i++) {
    const SoElement *elt = state->getConstElement(pointerToIndex(violators.get(i)));
    if (elt != nullptr) const_cast<SoElement *>(elt)->pop(state, nullptr);
  }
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
  for (int i = 0; i < other->violators.getLength(); i++)
    if (violators.find(other->violators.get(i)) < 0) violators.append(other->violators.get(i));
}

void SoGLRenderCache::destroy(SoState *state) {
  if (listOpen) {
    glEndList();
    listOpen = FALSE;
    closed = TRUE;
  }
  if (closed) SoGLCacheContextElement::freeList(state, context, list, 1);
  SoCache::destroy(state);
}
