#include "SoBoundingBoxCache.h"

#include "SoGLRenderCache.h"

namespace {
// What a box's cache takes (with its block): a world of many separators
// holds many, counted with its render caches.
constexpr size_t kHeld = sizeof(SoBoundingBoxCache) + 16;
}  // namespace

SoBoundingBoxCache::SoBoundingBoxCache(SoState *state) : SoCache(state), centerIsSet(FALSE), center(0, 0, 0) {
  SoGLRenderCache::holdBesides(kHeld);
}

SoBoundingBoxCache::~SoBoundingBoxCache() { SoGLRenderCache::releaseBesides(kHeld); }

void SoBoundingBoxCache::set(const SbXfBox3f &boundingBox, SbBool centerSet, const SbVec3f &centerPoint) {
  box = boundingBox;
  centerIsSet = centerSet;
  center = centerPoint;
}
