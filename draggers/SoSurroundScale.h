#ifndef GLIMMORA_SOSURROUNDSCALE_H
#define GLIMMORA_SOSURROUNDSCALE_H

#include "SbMatrix.h"
#include "SbVec3f.h"
#include "SoSFLong.h"
#include "SoTransformation.h"

// Sizes and places its subgraph (a box from -1 to 1) to surround the
// bounding box of a container higher up in the path. The measurement is
// kept until invalidate().
class SoSurroundScale : public SoTransformation {
  SO_NODE_HEADER(SoSurroundScale);

 public:
  SoSurroundScale();

  SoSFLong numNodesUpToContainer;
  SoSFLong numNodesUpToReset;

  void invalidate();

  void doAction(SoAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;

  // Results of the last measurement (for draggers and tests).
  const SbVec3f &getCachedScale() const { return cachedScale; }
  const SbVec3f &getCachedInvScale() const { return cachedInvScale; }
  const SbVec3f &getCachedTranslation() const { return cachedTranslation; }
  SbBool isCacheOK() const { return cacheOK; }

  static int doTranslations;

 protected:
  ~SoSurroundScale() override;

  void updateMySurroundParams(SoAction *action, const SbMatrix &inverse);

 private:
  void clearCache(SbBool ok);

  SbVec3f cachedScale;
  SbVec3f cachedInvScale;
  SbVec3f cachedTranslation;
  SbBool cacheOK;
  SbBool ignoreInBbox;
};

#endif
