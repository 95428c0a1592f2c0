// Steps the font caches of the text nodes share: finding a live cache for
// a state, telling whether a font is still used by another cache, and a
// text node keeping or replacing the cache it holds.
#ifndef GLIMMORA_NODES_TEXT_FONTCACHES_H
#define GLIMMORA_NODES_TEXT_FONTCACHES_H

#include <cstdint>

#include "SbPList.h"

class SoState;

namespace fontcaches {

// The first cache of the list valid for the state (its font then made
// current), with a new reference; null when none is.
template <class Cache>
Cache *findValid(const SbPList &caches, SoState *state) {
  for (int i = 0; i < caches.getLength(); i++) {
    Cache *cache = static_cast<Cache *>(caches.get(i));
    if (cache->isValid(state)) {
      cache->ref();
      return cache;
    }
  }
  return nullptr;
}

// Whether a cache of the list other than self has the font number.
template <class Cache>
bool fontInUse(const SbPList &caches, const Cache *self, int32_t fontId) {
  for (int i = 0; i < caches.getLength(); i++) {
    const Cache *cache = static_cast<const Cache *>(caches.get(i));
    if (cache != self && cache->getFontId() == fontId) return true;
  }
  return false;
}

// A text node's cache: kept while valid for the state (valid for rendering
// when forRender), else released and replaced by one from getFont; false
// when no cache can be had.
template <class Cache>
bool keepOrReplace(Cache *&cache, SoState *state, bool forRender) {
  if (cache != nullptr && !(forRender ? cache->isRenderValid(state) : cache->isValid(state))) {
    cache->unref(state);
    cache = nullptr;
  }
  if (cache == nullptr) cache = Cache::getFont(state);
  return cache != nullptr;
}

}  // namespace fontcaches

#endif
