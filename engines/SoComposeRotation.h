#ifndef GLIMMORA_SOCOMPOSEROTATION_H
#define GLIMMORA_SOCOMPOSEROTATION_H

#include "SoMFFloat.h"
#include "SoMFVec3f.h"
#include "SoSubEngine.h"

// Computes rotations by angle (radians) about axis, index by index over its
// multiple-value inputs. Outputs: rotation (MFRotation).
class SoComposeRotation : public SoEngine {
  SO_ENGINE_HEADER(SoComposeRotation);

 public:
  SoComposeRotation();

  SoMFVec3f axis;
  SoMFFloat angle;

  SoEngineOutput rotation;

 private:
  ~SoComposeRotation() override;
  void evaluate() override;
};

#endif
