/*
 * Keeps one box with its optional centre on top of SoCache's dependency tracking. A cache is built
 * first and filled by set; until then isCenterSet is FALSE and the centre is the origin.
 */
#ifndef GLIMMORA_SOBOUNDINGBOXCACHE_H
#define GLIMMORA_SOBOUNDINGBOXCACHE_H

#include "SbVec3f.h"
#include "SbXfBox3f.h"
#include "SoCache.h"

// A separator's bounding box, in its own space, and its centre.
class SoBoundingBoxCache : public SoCache {
 public:
  explicit SoBoundingBoxCache(SoState *state);

  void set(const SbXfBox3f &boundingBox, SbBool centerSet, const SbVec3f &centerPoint);
  const SbXfBox3f &getBox() const { return box; }
  SbBool isCenterSet() const { return centerIsSet; }
  const SbVec3f &getCenter() const { return center; }

 protected:
  ~SoBoundingBoxCache() override;

 private:
  SbXfBox3f box;
  SbBool centerIsSet;
  SbVec3f center;
};

#endif
