#ifndef GLIMMORA_SOBASECOLOR_H
#define GLIMMORA_SOBASECOLOR_H

#include "SoMFColor.h"
#include "SoSubNode.h"

// Diffuse colours only; the other material parts stay as they are.
class SoBaseColor : public SoNode {
  SO_NODE_HEADER(SoBaseColor);

 public:
  SoBaseColor();

  SoMFColor rgb;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoBaseColor() override;
};

#endif
