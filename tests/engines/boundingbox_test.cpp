// The bounding-box engine over nodes and paths.

#include <cfloat>

#include "EngineFixtures.h"
#include "SbBox3f.h"
#include "SoComputeBoundingBox.h"
#include "SoGetBoundingBoxAction.h"
#include "SoPath.h"

namespace {

// A node of a given extent and object centre.
class BoxTestNode : public SoNode {
 public:
  static void initClass() {
    // Each SetUp calls this, while classTypeId lives as long as the process, so the type is
    // created on the first call and later calls return here.
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "BoxTestNode", createInstance,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  static void *createInstance() { return new BoxTestNode; }
  SoType getTypeId() const override { return classTypeId; }
  void getBoundingBox(SoGetBoundingBoxAction *action) override {
    // With an empty box the action gets neither an extent nor a centre, which is how a test
    // produces the empty-box case.
    if (box.isEmpty()) return;
    action->extendBy(box);
    action->setCenter(center, TRUE);
  }
  SbBox3f box;
  SbVec3f center = SbVec3f(0, 0, 0);

 private:
  static inline SoType classTypeId;
};

class BoundingBoxTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    BoxTestNode::initClass();
    other = new EngineHolder;
    other->ref();
  }
  void TearDown() override {
    other->unref();
    EngineTest::TearDown();
  }
  EngineHolder *other = nullptr;
};

TEST_F(BoundingBoxTest, NothingIsWrittenUntilANodeIsSet) {
  SoComputeBoundingBox *e = new SoComputeBoundingBox;
  // The marker value has to survive the connection: with no node set the engine must not write min
  // into it.
  holder->v3.setValue(SbVec3f(7, 7, 7));
  holder->v3.connectFrom(&e->min);
  EXPECT_EQ(holder->v3.getValue(), SbVec3f(7, 7, 7));

  BoxTestNode *n = new BoxTestNode;
  n->box.setBounds(SbVec3f(0, -1, -1), SbVec3f(2, 1, 1));
  n->center.setValue(1, 0, 0);
  other->v3.connectFrom(&e->max);
  e->node.setValue(n);
  EXPECT_EQ(holder->v3.getValue(), SbVec3f(0, -1, -1));
  EXPECT_EQ(other->v3.getValue(), SbVec3f(2, 1, 1));

  // Back to no input: the outputs are off again and the values stay.
  n->box.setBounds(SbVec3f(5, 5, 5), SbVec3f(6, 6, 6));
  // box is a plain member, not a field, so the change to (5, 5, 5) could show up only if the
  // engine evaluated the node again. A min still at (0, -1, -1) tells that it did not.
  e->node.setValue(nullptr);
  EXPECT_EQ(holder->v3.getValue(), SbVec3f(0, -1, -1));
}

TEST_F(BoundingBoxTest, CentresAndTheEmptyBox) {
  SoComputeBoundingBox *e = new SoComputeBoundingBox;
  holder->v3.connectFrom(&e->boxCenter);
  other->v3.connectFrom(&e->objectCenter);
  // Both v3 fields at hand are taken by the two centres, so a third holder receives min.
  EngineHolder *corner = new EngineHolder;
  corner->ref();
  corner->v3.connectFrom(&e->min);

  BoxTestNode *empty = new BoxTestNode;
  e->node.setValue(empty);
  // Nothing extended the box, so min keeps the starting value FLT_MAX, yet the box centre is
  // expected to be zero and not something computed from such bounds.
  EXPECT_EQ(corner->v3.getValue(), SbVec3f(FLT_MAX, FLT_MAX, FLT_MAX));
  EXPECT_EQ(holder->v3.getValue(), SbVec3f(0, 0, 0));

  BoxTestNode *n = new BoxTestNode;
  n->box.setBounds(SbVec3f(0, 0, 0), SbVec3f(4, 2, 2));
  n->center.setValue(3, 1, 1);
  e->node.setValue(n);
  EXPECT_EQ(holder->v3.getValue(), SbVec3f(2, 1, 1));
  EXPECT_EQ(other->v3.getValue(), SbVec3f(3, 1, 1));
  corner->unref();
}

TEST_F(BoundingBoxTest, APathWinsOverTheNode) {
  SoComputeBoundingBox *e = new SoComputeBoundingBox;
  holder->v3.connectFrom(&e->max);
  BoxTestNode *a = new BoxTestNode;
  a->box.setBounds(SbVec3f(0, 0, 0), SbVec3f(1, 1, 1));
  BoxTestNode *b = new BoxTestNode;
  b->box.setBounds(SbVec3f(0, 0, 0), SbVec3f(9, 9, 9));
  e->node.setValue(a);
  EXPECT_EQ(holder->v3.getValue(), SbVec3f(1, 1, 1));
  // node still holds a here, so a max of 9 can come only from the path; clearing the path below
  // brings back a's 1.
  e->path.setValue(new SoPath(b));
  EXPECT_EQ(holder->v3.getValue(), SbVec3f(9, 9, 9));
  e->path.setValue(nullptr);
  EXPECT_EQ(holder->v3.getValue(), SbVec3f(1, 1, 1));

  e->setViewportRegion(SbViewportRegion(100, 50));
  EXPECT_EQ(e->getViewportRegion().getWindowSize()[0], 100);
}

}  // namespace
