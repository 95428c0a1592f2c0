#ifndef GLIMMORA_SODECOMPOSEVEC2F_H
#define GLIMMORA_SODECOMPOSEVEC2F_H

#include "SoMFVec2f.h"
#include "SoSubEngine.h"

// Computes the components x and y of 2D vectors, index by index over its
// multiple-value inputs. Outputs: x (MFFloat), y (MFFloat).
class SoDecomposeVec2f : public SoEngine {
  SO_ENGINE_HEADER(SoDecomposeVec2f);

 public:
  SoDecomposeVec2f();

  SoMFVec2f vector;

  SoEngineOutput x;
  SoEngineOutput y;

 private:
  ~SoDecomposeVec2f() override;
  void evaluate() override;
};

#endif
