// Nodes for the action tests: a leaf whose behaviour under each action is
// a function the test gives, and a group that traverses its children
// under every action.
#ifndef GLIMMORA_TESTS_ACTIONS_ACTIONTESTNODES_H
#define GLIMMORA_TESTS_ACTIONS_ACTIONTESTNODES_H

#include <functional>

#include "SoAction.h"
#include "SoCallbackAction.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoGroup.h"
#include "SoPickAction.h"
#include "SoRayPickAction.h"
#include "../base/TestClasses.h"

class FnNode : public SoNode {
 public:
  std::function<void(SoAction *)> onRender, onBox, onMatrix, onPick, onCallback;
  // A shape leaves the state as it found it.
  bool isShape = false;
  SbBool affectsState() const override { return !isShape; }

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "FnTestNode", nullptr,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  void GLRender(SoGLRenderAction *a) override { run(onRender, a); }
  void getBoundingBox(SoGetBoundingBoxAction *a) override { run(onBox, a); }
  void getMatrix(SoGetMatrixAction *a) override { run(onMatrix, a); }
  void pick(SoPickAction *a) override { run(onPick, a); }
  void callback(SoCallbackAction *a) override { run(onCallback, a); }

 private:
  static void run(const std::function<void(SoAction *)> &f, SoAction *a) {
    if (f) f(a);
  }
  static inline SoType classTypeId;
};

class TestGroup : public SoGroup {
 public:
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoGroup::getClassTypeId(), "TestGroup", nullptr,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  void GLRender(SoGLRenderAction *a) override { SoGroup::doAction(a, this); }
  void getBoundingBox(SoGetBoundingBoxAction *a) override { SoGroup::doAction(a, this); }
  // Only the children up to the path's next node contribute to a path's
  // matrix, as groups do.
  void getMatrix(SoGetMatrixAction *a) override {
    int n;
    const int *indices;
    if (a->getPathCode(n, indices) == SoAction::PATH_IN) getChildren()->traverse(a, 0, indices[n - 1]);
  }
  void pick(SoPickAction *a) override { SoGroup::doAction(a, this); }
  void callback(SoCallbackAction *a) override { SoGroup::doAction(a, this); }

 private:
  static inline SoType classTypeId;
};

inline void initActionTestNodes() {
  initTestClasses();
  FnNode::initClass();
  TestGroup::initClass();
}

#endif
