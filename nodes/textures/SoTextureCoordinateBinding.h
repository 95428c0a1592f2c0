/*
 * Puts the binding value into the traversal state through doAction, which the other three methods
 * simply run, unless the field is ignored.
 */
#ifndef GLIMMORA_SOTEXTURECOORDINATEBINDING_H
#define GLIMMORA_SOTEXTURECOORDINATEBINDING_H

#include "SoSFEnum.h"
#include "SoSubNode.h"

// How explicit texture coordinates are bound to the vertices.
class SoTextureCoordinateBinding : public SoNode {
  SO_NODE_HEADER(SoTextureCoordinateBinding);

 public:
  // 1 is left out, so the values are not consecutive.
  enum Binding { DEFAULT = 0, PER_VERTEX = 2, PER_VERTEX_INDEXED = 3 };

  SoTextureCoordinateBinding();

  SoSFEnum value;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoTextureCoordinateBinding() override;
};

#endif
