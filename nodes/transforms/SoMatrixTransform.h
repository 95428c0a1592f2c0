#ifndef GLIMMORA_SOMATRIXTRANSFORM_H
#define GLIMMORA_SOMATRIXTRANSFORM_H

#include "SoSFMatrix.h"
#include "SoTransformation.h"

// Multiplies a general matrix into the transformation of what follows.
class SoMatrixTransform : public SoTransformation {
  SO_NODE_HEADER(SoMatrixTransform);

 public:
  SoMatrixTransform();

  SoSFMatrix matrix;

  void doAction(SoAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;

 protected:
  ~SoMatrixTransform() override;
};

#endif
