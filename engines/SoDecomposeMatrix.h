#ifndef GLIMMORA_SODECOMPOSEMATRIX_H
#define GLIMMORA_SODECOMPOSEMATRIX_H

#include "SoMFMatrix.h"
#include "SoMFVec3f.h"
#include "SoSubEngine.h"

// Computes the translation, rotation, scale factor and scale orientation
// of matrices, factored about center, index by index over its
// multiple-value inputs. Outputs: translation (MFVec3f), rotation
// (MFRotation), scaleFactor (MFVec3f), scaleOrientation (MFRotation).
class SoDecomposeMatrix : public SoEngine {
  SO_ENGINE_HEADER(SoDecomposeMatrix);

 public:
  SoDecomposeMatrix();

  SoMFMatrix matrix;
  SoMFVec3f center;

  SoEngineOutput translation;
  SoEngineOutput rotation;
  SoEngineOutput scaleFactor;
  SoEngineOutput scaleOrientation;

 private:
  ~SoDecomposeMatrix() override;
  void evaluate() override;
};

#endif
