/*
 * Holds a list of points that doAction hands to the texture coordinate element of the state;
 * GLRender first turns off generated coordinates, while callback and pick just run doAction.
 */
#ifndef GLIMMORA_SOTEXTURECOORDINATE2_H
#define GLIMMORA_SOTEXTURECOORDINATE2_H

#include "SoMFVec2f.h"
#include "SoSubNode.h"

// Explicit 2D texture coordinates for the shapes after it.
class SoTextureCoordinate2 : public SoNode {
  SO_NODE_HEADER(SoTextureCoordinate2);

 public:
  SoTextureCoordinate2();

  SoMFVec2f point;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoTextureCoordinate2() override;
};

#endif
