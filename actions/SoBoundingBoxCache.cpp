#include "SoBoundingBoxCache.h"

SoBoundingBoxCache::SoBoundingBoxCache(SoState *state) : SoCache(state), centerIsSet(FALSE), center(0, 0, 0) {}

SoBoundingBoxCache::~SoBoundingBoxCache() {}

void SoBoundingBoxCache::set(const SbXfBox3f &boundingBox, SbBool centerSet, const SbVec3f &centerPoint) {
  box = boundingBox;
  centerIsSet = centerSet;
  center = centerPoint;
}
