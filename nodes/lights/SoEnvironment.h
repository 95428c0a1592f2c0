#ifndef GLIMMORA_SOENVIRONMENT_H
#define GLIMMORA_SOENVIRONMENT_H

#include "SoSFColor.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSFVec3f.h"
#include "SoSubNode.h"

// Global ambient light, the attenuation of point and spot lights, and fog.
class SoEnvironment : public SoNode {
  SO_NODE_HEADER(SoEnvironment);

 public:
  enum FogType { NONE = 0, HAZE = 1, FOG = 2, SMOKE = 3 };

  SoEnvironment();

  SoSFFloat ambientIntensity;
  SoSFColor ambientColor;
  SoSFVec3f attenuation;
  SoSFEnum fogType;
  SoSFColor fogColor;
  SoSFFloat fogVisibility;

  void GLRender(SoGLRenderAction *action) override;

  // The density of exponential fog that leaves e^-4 of an object's colour
  // at the distance `visibility`.
  static float computeDensity(float visibility, SbBool squared);

 protected:
  ~SoEnvironment() override;
};

#endif
