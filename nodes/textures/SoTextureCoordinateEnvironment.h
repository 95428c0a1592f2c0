/*
 * Computes sphere map coordinates in two ways that have to agree: GL generates them through
 * setupTexGen when rendering, and valueCallback works them out point by point.
 */
#ifndef GLIMMORA_SOTEXTURECOORDINATEENVIRONMENT_H
#define GLIMMORA_SOTEXTURECOORDINATEENVIRONMENT_H

#include "SbVec4f.h"
#include "SoTextureCoordinateFunction.h"

// Texture coordinates of a sphere map: the texture reflected by the shape's surface.
class SoTextureCoordinateEnvironment : public SoTextureCoordinateFunction {
  SO_NODE_HEADER(SoTextureCoordinateEnvironment);

 public:
  SoTextureCoordinateEnvironment();

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoTextureCoordinateEnvironment() override;

 private:
  static void setupTexGen(void *data);
  // The first argument must be the running action, not the node.
  static const SbVec4f &valueCallback(void *action, const SbVec3f &point, const SbVec3f &normal);
};

#endif
