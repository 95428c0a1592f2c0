#ifndef GLIMMORA_SODECOMPOSEVEC3F_H
#define GLIMMORA_SODECOMPOSEVEC3F_H

#include "SoMFVec3f.h"
#include "SoSubEngine.h"

// Computes the components x, y and z of 3D vectors, index by index over its
// multiple-value inputs. Outputs: x (MFFloat), y (MFFloat), z (MFFloat).
class SoDecomposeVec3f : public SoEngine {
  SO_ENGINE_HEADER(SoDecomposeVec3f);

 public:
  SoDecomposeVec3f();

  SoMFVec3f vector;

  SoEngineOutput x;
  SoEngineOutput y;
  SoEngineOutput z;

 private:
  ~SoDecomposeVec3f() override;
  void evaluate() override;
};

#endif
