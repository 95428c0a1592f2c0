#ifndef GLIMMORA_SORESETTRANSFORM_H
#define GLIMMORA_SORESETTRANSFORM_H

#include "SoSFBitMask.h"
#include "SoTransformation.h"

// Brings the transformation back to the identity and, in bounding-box
// traversals, may drop the box collected so far.
class SoResetTransform : public SoTransformation {
  SO_NODE_HEADER(SoResetTransform);

 public:
  enum ResetType { TRANSFORM = 1, BBOX = 2 };

  SoResetTransform();

  SoSFBitMask whatToReset;

  void doAction(SoAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;

 protected:
  ~SoResetTransform() override;
};

#endif
