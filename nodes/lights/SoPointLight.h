#ifndef GLIMMORA_SOPOINTLIGHT_H
#define GLIMMORA_SOPOINTLIGHT_H

#include "SoLight.h"
#include "SoSFVec3f.h"

// A light shining equally in every direction from `location`.
class SoPointLight : public SoLight {
  SO_NODE_HEADER(SoPointLight);

 public:
  SoPointLight();

  SoSFVec3f location;

  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoPointLight() override;
};

#endif
