/*
 * Supplies a list of normal vectors to the shapes that follow, with overrides for callback, render
 * and pick traversals but none for bounding boxes.
 */
#ifndef GLIMMORA_SONORMAL_H
#define GLIMMORA_SONORMAL_H

#include "SoMFVec3f.h"
#include "SoSubNode.h"

// The normal vectors of the shapes that follow.
class SoNormal : public SoNode {
  SO_NODE_HEADER(SoNormal);

 public:
  SoNormal();

  SoMFVec3f vector;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoNormal() override;
};

#endif
