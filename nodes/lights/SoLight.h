#ifndef GLIMMORA_SOLIGHT_H
#define GLIMMORA_SOLIGHT_H

#include "SoSFBool.h"
#include "SoSFColor.h"
#include "SoSFFloat.h"
#include "SoSubNode.h"

// Base of the light nodes: each concrete light switches on one GL light
// for the shapes after it during a GL render traversal.
class SoLight : public SoNode {
  SO_NODE_ABSTRACT_HEADER(SoLight);

 public:
  SoSFBool on;
  SoSFFloat intensity;
  SoSFColor color;

 protected:
  SoLight();
  ~SoLight() override;

  // Takes the next GL light and gives it this light's colour; answers the
  // GL light, or 0 when the light is off or no GL light is left.
  unsigned int startGLLight(SoGLRenderAction *action);
  // Sends the spot parameters and, for lights with a position, the
  // attenuation of the current environment.
  static void sendSpot(unsigned int light, float exponent, float cutOffDegrees);
  static void sendAttenuation(unsigned int light, SoGLRenderAction *action);
};

#endif
