/*
 * Builds a texture matrix from those fields that are set, piece by piece. The pieces go to the
 * traversal state through doAction, or to the action's own matrix and inverse through getMatrix.
 */
#ifndef GLIMMORA_SOTEXTURE2TRANSFORM_H
#define GLIMMORA_SOTEXTURE2TRANSFORM_H

#include "SoSFFloat.h"
#include "SoSFVec2f.h"
#include "SoSubNode.h"

// Moves, rotates and scales the texture coordinates of what follows.
class SoTexture2Transform : public SoNode {
  SO_NODE_HEADER(SoTexture2Transform);

 public:
  SoTexture2Transform();

  SoSFVec2f translation;
  SoSFFloat rotation;
  SoSFVec2f scaleFactor;
  SoSFVec2f center;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoTexture2Transform() override;
};

#endif
