/*
 * Puts its points into the traversal state through one doAction, run for callback, GL render, pick
 * and bounding box actions alike, so they all work from the same coordinates.
 */
#ifndef GLIMMORA_SOCOORDINATE3_H
#define GLIMMORA_SOCOORDINATE3_H

#include "SoMFVec3f.h"
#include "SoSubNode.h"

// The 3D points of the vertex-based shapes that follow.
class SoCoordinate3 : public SoNode {
  SO_NODE_HEADER(SoCoordinate3);

 public:
  SoCoordinate3();

  SoMFVec3f point;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;

 protected:
  ~SoCoordinate3() override;
};

#endif
