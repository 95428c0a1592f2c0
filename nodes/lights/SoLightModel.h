#ifndef GLIMMORA_SOLIGHTMODEL_H
#define GLIMMORA_SOLIGHTMODEL_H

#include "SoSFEnum.h"
#include "SoSubNode.h"

// Chooses between lighting and plain base colours for what follows.
class SoLightModel : public SoNode {
  SO_NODE_HEADER(SoLightModel);

 public:
  enum Model { BASE_COLOR = 0, PHONG = 1 };

  SoLightModel();

  SoSFEnum model;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoLightModel() override;
};

#endif
