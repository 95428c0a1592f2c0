/*
 * Carries one rotation into the model matrix of the state or, in getMatrix, into the action's
 * matrix and inverse.
 */
#ifndef GLIMMORA_SOROTATION_H
#define GLIMMORA_SOROTATION_H

#include "SoSFRotation.h"
#include "SoTransformation.h"

// Turns what follows by a rotation.
class SoRotation : public SoTransformation {
  SO_NODE_HEADER(SoRotation);

 public:
  SoRotation();

  SoSFRotation rotation;

  void doAction(SoAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;

 protected:
  ~SoRotation() override;
};

#endif
