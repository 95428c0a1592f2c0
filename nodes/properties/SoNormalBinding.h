/*
 * Tells later shapes how to match normals to their parts, faces or vertices, in callback, render
 * and pick traversals. The Binding numbers run in the same order as those of SoMaterialBinding,
 * but form a separate type.
 */
#ifndef GLIMMORA_SONORMALBINDING_H
#define GLIMMORA_SONORMALBINDING_H

#include "SoSFEnum.h"
#include "SoSubNode.h"

// How the shapes that follow spread their normals over parts, faces and
// vertices.
class SoNormalBinding : public SoNode {
  SO_NODE_HEADER(SoNormalBinding);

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

  SoNormalBinding();

  SoSFEnum value;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoNormalBinding() override;
};

#endif
