// A test-only shape: a unit square (or any box) that renders as a GL quad
// in its colour and reports its box to bounding-box traversals.
#ifndef GLIMMORA_TESTS_NODES_NODETESTSHAPE_H
#define GLIMMORA_TESTS_NODES_NODETESTSHAPE_H

#include <GL/gl.h>

#include "SbBox3f.h"
#include "SoDB.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoNode.h"

class QuadShape : public SoNode {
 public:
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "QuadTestShape", nullptr,
                                     static_cast<short>(nextActionMethodIndex++));
  }

  // A square from (-size,-size,0) to (size,size,0); the box is a cube.
  float size = 1.0f;
  float r = 1.0f, g = 1.0f, b = 1.0f;
  int renders = 0;
  int boxes = 0;

  void GLRender(SoGLRenderAction *) override {
    renders++;
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    glVertex3f(-size, -size, 0.0f);
    glVertex3f(size, -size, 0.0f);
    glVertex3f(size, size, 0.0f);
    glVertex3f(-size, size, 0.0f);
    glEnd();
  }
  void getBoundingBox(SoGetBoundingBoxAction *action) override {
    boxes++;
    action->extendBy(SbBox3f(-size, -size, -size, size, size, size));
    action->setCenter(SbVec3f(0.0f, 0.0f, 0.0f), TRUE);
  }

 private:
  static inline SoType classTypeId;
};

inline void initNodeTests() {
  SoDB::init();
  QuadShape::initClass();
}

#endif
