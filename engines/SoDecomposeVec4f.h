#ifndef GLIMMORA_SODECOMPOSEVEC4F_H
#define GLIMMORA_SODECOMPOSEVEC4F_H

#include "SoMFVec4f.h"
#include "SoSubEngine.h"

// Computes the components x, y, z and w of 4D vectors, index by index over its
// multiple-value inputs. Outputs: x, y, z, w (MFFloat).
class SoDecomposeVec4f : public SoEngine {
  SO_ENGINE_HEADER(SoDecomposeVec4f);

 public:
  SoDecomposeVec4f();

  SoMFVec4f vector;

  SoEngineOutput x;
  SoEngineOutput y;
  SoEngineOutput z;
  SoEngineOutput w;

 private:
  ~SoDecomposeVec4f() override;
  void evaluate() override;
};

#endif
