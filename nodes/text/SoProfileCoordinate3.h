#ifndef GLIMMORA_SOPROFILECOORDINATE3_H
#define GLIMMORA_SOPROFILECOORDINATE3_H

#include "SoMFVec3f.h"
#include "SoSubNode.h"

// Homogeneous 2D coordinates (x, y, w) of the profiles that follow.
class SoProfileCoordinate3 : public SoNode {
  SO_NODE_HEADER(SoProfileCoordinate3);

 public:
  SoProfileCoordinate3();

  SoMFVec3f point;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoProfileCoordinate3() override;
};

#endif
