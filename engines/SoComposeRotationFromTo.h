#ifndef GLIMMORA_SOCOMPOSEROTATIONFROMTO_H
#define GLIMMORA_SOCOMPOSEROTATIONFROMTO_H

#include "SoMFVec3f.h"
#include "SoSubEngine.h"

// Computes the rotations that turn direction from into direction to, index by index over its
// multiple-value inputs. Outputs: rotation (MFRotation).
class SoComposeRotationFromTo : public SoEngine {
  SO_ENGINE_HEADER(SoComposeRotationFromTo);

 public:
  SoComposeRotationFromTo();

  SoMFVec3f from;
  SoMFVec3f to;

  SoEngineOutput rotation;

 private:
  ~SoComposeRotationFromTo() override;
  void evaluate() override;
};

#endif
