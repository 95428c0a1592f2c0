#ifndef GLIMMORA_SOSHAPEHINTSELEMENT_H
#define GLIMMORA_SOSHAPEHINTSELEMENT_H

#include "SoSubElement.h"

// What shapes may assume about their faces: vertex ordering, whether they
// are solid, whether faces are convex; and whether polygons are filled and
// clip planes are active (which together decide back-face culling).
class SoShapeHintsElement : public SoElement {
  SO_ELEMENT_HEADER(SoShapeHintsElement)

  enum VertexOrdering { UNKNOWN_ORDERING = 0, CLOCKWISE = 1, COUNTERCLOCKWISE = 2, ORDERING_AS_IS = 3 };
  enum ShapeType { UNKNOWN_SHAPE_TYPE = 0, SOLID = 1, SHAPE_TYPE_AS_IS = 2 };
  enum FaceType { UNKNOWN_FACE_TYPE = 0, CONVEX = 1, FACE_TYPE_AS_IS = 2 };

  void init(SoState *state) override;
  void push(SoState *state) override;
  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;

  // A keep-current value leaves that part as it is.
  static void set(SoState *state, SoNode *node, VertexOrdering ordering, ShapeType shapeType, FaceType faceType);
  static void setFilled(SoState *state, SoNode *node, SbBool filled);
  static void setClipped(SoState *state, SoNode *node, SbBool clipped);
  static void get(SoState *state, VertexOrdering &ordering, ShapeType &shapeType, FaceType &faceType);
  static SbBool isFilled(SoState *state);
  static SbBool isClipped(SoState *state);

 protected:
  virtual void setElt(int ordering, int shapeType, int faceType);
  virtual void setEltFilled(SbBool filled);
  virtual void setEltClipped(SbBool clipped);
  static const SoShapeHintsElement *current(SoState *state);

  int vertexOrdering, shapeType, faceType;
  SbBool filled, clipped;
};

#endif
