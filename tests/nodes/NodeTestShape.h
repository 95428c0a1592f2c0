// A test-only shape: a unit square (or any box) that renders as a GL quad
// in its colour and reports its box to bounding-box traversals.
#ifndef GLIMMORA_TESTS_NODES_NODETESTSHAPE_H
#define GLIMMORA_TESTS_NODES_NODETESTSHAPE_H

#include <GL/gl.h>

#include "SbBox3f.h"
#include <string>

#include "SoDB.h"
#include "SoInput.h"
#include "SoSeparator.h"
#include "SoDiffuseColorElement.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoNode.h"
#include "SoOrthographicCamera.h"
#include "SoPickStyleElement.h"
#include "SoRayPickAction.h"
#include "SoViewVolumeElement.h"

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
  // Draw in the state's first diffuse colour instead of r, g, b.
  bool stateColor = false;
  // Draw in whatever colour and lighting GL holds (what the property
  // nodes before it sent).
  bool glColor = false;
  // The box is sized by the view (as a screen-aligned text's is): size
  // times the view volume's height.
  bool viewSized = false;
  int renders = 0;
  int boxes = 0;
  int picks = 0;

  void GLRender(SoGLRenderAction *action) override {
    renders++;
    if (glColor) {
      drawSquare();
      return;
    }
    // Unlit, whatever the state's lighting: GL state is left as found.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    if (stateColor) {
      const SbColor &c = SoDiffuseColorElement::getInstance(action->getState())->get(0);
      glColor3f(c[0], c[1], c[2]);
    } else {
      glColor3f(r, g, b);
    }
    drawSquare();
    glPopAttrib();
  }
  void drawSquare() const {
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(-size, -size, 0.0f);
    glVertex3f(size, -size, 0.0f);
    glVertex3f(size, size, 0.0f);
    glVertex3f(-size, size, 0.0f);
    glEnd();
  }
  // Hits on the square, unless the pick style says unpickable.
  void rayPick(SoRayPickAction *action) override {
    picks++;
    if (SoPickStyleElement::get(action->getState()) == SoPickStyleElement::UNPICKABLE) return;
    action->setObjectSpace();
    const SbVec3f v[4] = {SbVec3f(-size, -size, 0), SbVec3f(size, -size, 0), SbVec3f(size, size, 0),
                          SbVec3f(-size, size, 0)};
    SbVec3f point, bary;
    SbBool front;
    if (action->intersect(v[0], v[1], v[2], point, bary, front) ||
        action->intersect(v[0], v[2], v[3], point, bary, front))
      action->addIntersection(point);
  }
  void getBoundingBox(SoGetBoundingBoxAction *action) override {
    boxes++;
    const float s = viewSized ? size * SoViewVolumeElement::get(action->getState()).getHeight() : size;
    action->extendBy(SbBox3f(-s, -s, -s, s, s, s));
    action->setCenter(SbVec3f(0.0f, 0.0f, 0.0f), TRUE);
  }

 private:
  static inline SoType classTypeId;
};

// The scene a text describes, referenced; NULL when it does not read.
inline SoSeparator *readScene(const std::string &text) {
  SoInput in;
  in.setBuffer(const_cast<char *>(text.data()), text.size());
  SoSeparator *root = SoDB::readAll(&in);
  if (root != nullptr) root->ref();
  return root;
}

// A referenced root holding an orthographic camera at (0,0,5) looking at
// the origin, with a view volume height tall.
inline SoSeparator *cameraRoot(float height) {
  SoSeparator *root = new SoSeparator;
  root->ref();
  SoOrthographicCamera *cam = new SoOrthographicCamera;
  cam->position.setValue(0, 0, 5);
  cam->height.setValue(height);
  root->addChild(cam);
  return root;
}

inline void initNodeTests() {
  SoDB::init();
  QuadShape::initClass();
}

#endif
