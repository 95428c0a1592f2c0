#ifndef GLIMMORA_SOCOMPOSEVEC2F_H
#define GLIMMORA_SOCOMPOSEVEC2F_H

#include "SoMFFloat.h"
#include "SoSubEngine.h"

// Computes a 2D vector from its components x and y, index by index over its
// multiple-value inputs. Outputs: vector (MFVec2f).
class SoComposeVec2f : public SoEngine {
  SO_ENGINE_HEADER(SoComposeVec2f);

 public:
  SoComposeVec2f();

  SoMFFloat x;
  SoMFFloat y;

  SoEngineOutput vector;

 private:
  ~SoComposeVec2f() override;
  void evaluate() override;
};

#endif
