#ifndef GLIMMORA_SOCOMPOSEMATRIX_H
#define GLIMMORA_SOCOMPOSEMATRIX_H

#include "SoMFRotation.h"
#include "SoMFVec3f.h"
#include "SoSubEngine.h"

// Computes transformation matrices from their parts, index by index over
// its multiple-value inputs. A point is moved by -center, turned by the
// inverse scale orientation, scaled, turned back by the scale orientation,
// rotated, moved by +center and translated. Output: matrix (MFMatrix).
class SoComposeMatrix : public SoEngine {
  SO_ENGINE_HEADER(SoComposeMatrix);

 public:
  SoComposeMatrix();

  SoMFVec3f translation;
  SoMFRotation rotation;
  SoMFVec3f scaleFactor;
  SoMFRotation scaleOrientation;
  SoMFVec3f center;

  SoEngineOutput matrix;

 private:
  ~SoComposeMatrix() override;
  void evaluate() override;
};

#endif
