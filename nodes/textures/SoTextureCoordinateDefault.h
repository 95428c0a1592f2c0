/*
 * Returns the state to default coordinates and has no fields of its own; GLRender does more than
 * doAction, as it first turns off coordinates generated for an earlier node.
 */
#ifndef GLIMMORA_SOTEXTURECOORDINATEDEFAULT_H
#define GLIMMORA_SOTEXTURECOORDINATEDEFAULT_H

#include "SoTextureCoordinateFunction.h"

// The default mapping of texture coordinates over each shape's bounding box.
class SoTextureCoordinateDefault : public SoTextureCoordinateFunction {
  SO_NODE_HEADER(SoTextureCoordinateDefault);

 public:
  SoTextureCoordinateDefault();

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoTextureCoordinateDefault() override;
};

#endif
