#ifndef GLIMMORA_SODECOMPOSEROTATION_H
#define GLIMMORA_SODECOMPOSEROTATION_H

#include "SoMFRotation.h"
#include "SoSubEngine.h"

// Computes the axis and angle (radians) of rotations, index by index over its
// multiple-value inputs. Outputs: axis (MFVec3f), angle (MFFloat).
class SoDecomposeRotation : public SoEngine {
  SO_ENGINE_HEADER(SoDecomposeRotation);

 public:
  SoDecomposeRotation();

  SoMFRotation rotation;

  SoEngineOutput axis;
  SoEngineOutput angle;

 private:
  ~SoDecomposeRotation() override;
  void evaluate() override;
};

#endif
