#ifndef GLIMMORA_SOANTISQUISH_H
#define GLIMMORA_SOANTISQUISH_H

#include "SbMatrix.h"
#include "SoSFEnum.h"
#include "SoTransformation.h"

// Replaces the current transformation by one with the same rotation and
// translation but a uniform scale, so that what follows keeps its
// proportions under a squashing transform.
class SoAntiSquish : public SoTransformation {
  SO_NODE_HEADER(SoAntiSquish);

 public:
  enum Sizing { AVERAGE_DIMENSION, BIGGEST_DIMENSION, SMALLEST_DIMENSION, LONGEST_DIAGONAL };

  SoAntiSquish();

  SoSFEnum sizing;

  SbMatrix getUnsquishedMatrix(SbMatrix sourceMatrix, SbBool calcInverse, SbMatrix &inverseAnswer);

  // Callback, render, bounding-box and pick traversals all come here.
  void doAction(SoAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;

 protected:
  ~SoAntiSquish() override;
};

#endif
