#ifndef GLIMMORA_SOCLIPPLANE_H
#define GLIMMORA_SOCLIPPLANE_H

#include "SoSFBool.h"
#include "SoSFPlane.h"
#include "SoSubNode.h"

// Adds a clipping plane for the shapes that follow (in the current
// modelling space).
class SoClipPlane : public SoNode {
  SO_NODE_HEADER(SoClipPlane);

 public:
  SoClipPlane();

  SoSFPlane plane;
  SoSFBool on;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoClipPlane() override;
};

#endif
