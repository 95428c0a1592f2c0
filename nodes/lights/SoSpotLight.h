/*
 * Adds a position and a cone to the colour set-up inherited from SoLight; GLRender sends them all
 * to GL.
 */
#ifndef GLIMMORA_SOSPOTLIGHT_H
#define GLIMMORA_SOSPOTLIGHT_H

#include "SoLight.h"
#include "SoSFVec3f.h"

// A cone of light from `location` along `direction`.
class SoSpotLight : public SoLight {
  SO_NODE_HEADER(SoSpotLight);

 public:
  SoSpotLight();

  SoSFVec3f location;
  SoSFVec3f direction;
  SoSFFloat dropOffRate;
  // In radians, from the axis to the cone's edge.
  SoSFFloat cutOffAngle;

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoSpotLight() override;
};

#endif
