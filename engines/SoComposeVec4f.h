#ifndef GLIMMORA_SOCOMPOSEVEC4F_H
#define GLIMMORA_SOCOMPOSEVEC4F_H

#include "SoMFFloat.h"
#include "SoSubEngine.h"

// Computes a 4D vector from its components x, y, z and w, index by index over its
// multiple-value inputs. Outputs: vector (MFVec4f).
class SoComposeVec4f : public SoEngine {
  SO_ENGINE_HEADER(SoComposeVec4f);

 public:
  SoComposeVec4f();

  SoMFFloat x;
  SoMFFloat y;
  SoMFFloat z;
  SoMFFloat w;

  SoEngineOutput vector;

 private:
  ~SoComposeVec4f() override;
  void evaluate() override;
};

#endif
