/*
 * Puts points with a fourth coordinate, w, into the same state element that SoCoordinate3 uses,
 * through one doAction shared by the callback, render, pick and bounding box methods.
 */
#ifndef GLIMMORA_SOCOORDINATE4_H
#define GLIMMORA_SOCOORDINATE4_H

#include "SoMFVec4f.h"
#include "SoSubNode.h"

// Homogeneous 4D points of the vertex-based shapes that follow.
class SoCoordinate4 : public SoNode {
  SO_NODE_HEADER(SoCoordinate4);

 public:
  SoCoordinate4();

  SoMFVec4f point;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;

 protected:
  ~SoCoordinate4() override;
};

#endif
