/*
 * Passes a material binding down to the shapes that follow, in callback, render and pick
 * traversals. The one field holds a number of the Binding enum, from DEFAULT at 0 to
 * PER_VERTEX_INDEXED at 8.
 */
#ifndef GLIMMORA_SOMATERIALBINDING_H
#define GLIMMORA_SOMATERIALBINDING_H

#include "SoSFEnum.h"
#include "SoSubNode.h"

// How the shapes that follow spread their materials over parts, faces and
// vertices.
class SoMaterialBinding : public SoNode {
  SO_NODE_HEADER(SoMaterialBinding);

 public:
  enum Binding {
    DEFAULT = 0,
    NONE = 1,
    OVERALL = 2,
    PER_PART = 3,
    PER_PART_INDEXED = 4,
    PER_FACE = 5,
    PER_FACE_INDEXED = 6,
    PER_VERTEX = 7,
    PER_VERTEX_INDEXED = 8
  };

  SoMaterialBinding();

  SoSFEnum value;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoMaterialBinding() override;
};

#endif
