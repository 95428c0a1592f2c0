#ifndef GLIMMORA_SOPACKEDCOLOR_H
#define GLIMMORA_SOPACKEDCOLOR_H

#include "SoMFULong.h"
#include "SoSubNode.h"

// Diffuse colours with alpha, packed: red in bits 0-7, green 8-15, blue
// 16-23, alpha 24-31 (255 opaque).
class SoPackedColor : public SoNode {
  SO_NODE_HEADER(SoPackedColor);

 public:
  SoPackedColor();

  SoMFULong rgba;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoPackedColor() override;
};

#endif
