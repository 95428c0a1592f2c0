#ifndef GLIMMORA_SODIRECTIONALLIGHT_H
#define GLIMMORA_SODIRECTIONALLIGHT_H

#include "SoLight.h"
#include "SoSFVec3f.h"

// A light from infinitely far away, shining along `direction`.
class SoDirectionalLight : public SoLight {
  SO_NODE_HEADER(SoDirectionalLight);

 public:
  SoDirectionalLight();

  SoSFVec3f direction;

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoDirectionalLight() override;
};

#endif
