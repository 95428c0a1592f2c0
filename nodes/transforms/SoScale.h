/*
 * Carries three scale factors into the model matrix of the state; getMatrix also uses their
 * reciprocals for the inverse.
 */
#ifndef GLIMMORA_SOSCALE_H
#define GLIMMORA_SOSCALE_H

#include "SoSFVec3f.h"
#include "SoTransformation.h"

// Scales what follows along the three axes.
class SoScale : public SoTransformation {
  SO_NODE_HEADER(SoScale);

 public:
  SoScale();

  SoSFVec3f scaleFactor;

  void doAction(SoAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;

 protected:
  ~SoScale() override;
};

#endif
