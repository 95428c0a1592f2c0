// Nodes for the shape tests: a leaf that changes the traversal state under
// every action (standing in for property nodes), a shape whose primitives
// are a function the test gives, and helpers that collect what a callback
// action receives.
#ifndef GLIMMORA_TESTS_NODES_SHAPETESTNODES_H
#define GLIMMORA_TESTS_NODES_SHAPETESTNODES_H

#include <functional>
#include <vector>

#include "SoCallbackAction.h"
#include "SoDB.h"
#include "SoFaceDetail.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGroup.h"
#include "SoPointDetail.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoShape.h"
#include "SoState.h"

// Sets state elements under every action.
class StateNode : public SoNode {
 public:
  explicit StateNode(std::function<void(SoState *, SoNode *)> f) : set(std::move(f)) {}
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "StateTestNode", nullptr,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  void doAction(SoAction *a) override { set(a->getState(), this); }
  void GLRender(SoGLRenderAction *a) override { doAction(a); }
  void callback(SoCallbackAction *a) override { doAction(a); }
  void getBoundingBox(SoGetBoundingBoxAction *a) override { doAction(a); }
  void rayPick(SoRayPickAction *a) override { doAction(a); }

 private:
  std::function<void(SoState *, SoNode *)> set;
  static inline SoType classTypeId;
};

// A shape whose generatePrimitives is the test's function; it can reach
// the protected generation calls through the accessors below.
class FnShape : public SoShape {
 public:
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoShape::getClassTypeId(), "FnTestShape", nullptr,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  std::function<void(FnShape *, SoAction *)> generate;
  SbBox3f box{-1, -1, -1, 1, 1, 1};

  void begin(SoAction *a, TriangleShape kind, SoFaceDetail *fd = nullptr) { beginShape(a, kind, fd); }
  void vertex(const SoPrimitiveVertex *v) { shapeVertex(v); }
  void end() { endShape(); }

 protected:
  void generatePrimitives(SoAction *a) override {
    if (generate) generate(this, a);
  }
  void computeBBox(SoAction *, SbBox3f &b, SbVec3f &c) override {
    b = box;
    c = box.getCenter();
  }

 private:
  static inline SoType classTypeId;
};

// One received triangle: its points, material indices and, when the
// vertices carry a face detail, the coordinate indices of its points.
struct Tri {
  SbVec3f p[3];
  SbVec3f n[3];
  int material[3];
  std::vector<long> coordIndices;
  long faceIndex = -1;
};

inline std::vector<Tri> collectTriangles(SoNode *root) {
  std::vector<Tri> tris;
  SoCallbackAction ca;
  ca.addTriangleCallback(
      SoShape::getClassTypeId(),
      [](void *data, SoCallbackAction *, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
         const SoPrimitiveVertex *v3) {
        Tri t;
        const SoPrimitiveVertex *v[3] = {v1, v2, v3};
        for (int i = 0; i < 3; i++) {
          t.p[i] = v[i]->getPoint();
          t.material[i] = v[i]->getMaterialIndex();
          t.n[i] = v[i]->getNormal();
        }
        const SoDetail *d = v1->getDetail();
        if (d != nullptr && d->isOfType(SoFaceDetail::getClassTypeId())) {
          auto *fd = static_cast<const SoFaceDetail *>(d);
          t.faceIndex = fd->getFaceIndex();
          for (int i = 0; i < fd->getNumPoints(); i++) t.coordIndices.push_back(fd->getPoint(i)->getCoordinateIndex());
        }
        static_cast<std::vector<Tri> *>(data)->push_back(t);
      },
      &tris);
  ca.apply(root);
  return tris;
}

inline void initShapeTests() {
  SoDB::init();
  StateNode::initClass();
  FnShape::initClass();
}

#endif
