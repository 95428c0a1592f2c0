#ifndef GLIMMORA_SOCOMPOSEVEC3F_H
#define GLIMMORA_SOCOMPOSEVEC3F_H

#include "SoMFFloat.h"
#include "SoSubEngine.h"

// Computes a 3D vector from its components x, y and z, index by index over its
// multiple-value inputs. Outputs: vector (MFVec3f).
class SoComposeVec3f : public SoEngine {
  SO_ENGINE_HEADER(SoComposeVec3f);

 public:
  SoComposeVec3f();

  SoMFFloat x;
  SoMFFloat y;
  SoMFFloat z;

  SoEngineOutput vector;

 private:
  ~SoComposeVec3f() override;
  void evaluate() override;
};

#endif
