#ifndef GLIMMORA_SOSHAPEHINTS_H
#define GLIMMORA_SOSHAPEHINTS_H

#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSubNode.h"

// What the shapes that follow may assume of their faces: vertex ordering,
// solidity, convexity, and the crease angle of generated normals.
class SoShapeHints : public SoNode {
  SO_NODE_HEADER(SoShapeHints);

 public:
  enum VertexOrdering { UNKNOWN_ORDERING = 0, CLOCKWISE = 1, COUNTERCLOCKWISE = 2 };
  enum ShapeType { UNKNOWN_SHAPE_TYPE = 0, SOLID = 1 };
  enum FaceType { UNKNOWN_FACE_TYPE = 0, CONVEX = 1 };

  SoShapeHints();

  SoSFEnum vertexOrdering;
  SoSFEnum shapeType;
  SoSFEnum faceType;
  SoSFFloat creaseAngle;

  // The crease angle only (all a bounding-box traversal needs).
  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void pick(SoPickAction *action) override;

 protected:
  ~SoShapeHints() override;

 private:
  // The crease angle, then the three hints.
  void doAction2(SoAction *action);
};

#endif
