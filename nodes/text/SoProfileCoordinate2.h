/*
 * Holds a list of (x, y) points and, for the actions it overrides, puts them into the traversal
 * state, where profile nodes that come later pick them out by index.
 */
#ifndef GLIMMORA_SOPROFILECOORDINATE2_H
#define GLIMMORA_SOPROFILECOORDINATE2_H

#include "SoMFVec2f.h"
#include "SoSubNode.h"

// 2D coordinates of the profiles that follow.
class SoProfileCoordinate2 : public SoNode {
  SO_NODE_HEADER(SoProfileCoordinate2);

 public:
  SoProfileCoordinate2();

  SoMFVec2f point;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;

 protected:
  ~SoProfileCoordinate2() override;
};

#endif
