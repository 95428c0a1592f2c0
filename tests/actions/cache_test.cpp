// Traversal along paths, cache dependencies, the indexed texture-coordinate
// test, details and picked points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoAction.h"
#include "SoCache.h"
#include "SoCacheElement.h"
#include "SoCallbackAction.h"
#include "SoDetail.h"
#include "SoDetailList.h"
#include "SoEnabledElementsList.h"
#include "SoGroup.h"
#include "SoIndexedShape.h"
#include "SoLongElement.h"
#include "SoPath.h"
#include "SoPathList.h"
#include "SoPickedPoint.h"
#include "SoPickedPointList.h"
#include "SoReadBudget.h"
#include "SoState.h"
#include "SoTextureCoordinateBindingElement.h"
#include "../base/TestClasses.h"

namespace {

// An integer element of its own for the cache tests.
class TestLongElement : public SoLongElement {
 public:
  TestLongElement() {
    setTypeId(classTypeId);
    setStackIndex(classStackIndex);
  }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = registerClass(
        SoLongElement::getClassTypeId(), "TestLongElement", [] { return static_cast<void *>(new TestLongElement); },
        TRUE, classStackIndex);
  }
  static inline SoType classTypeId;
  static inline int classStackIndex = -1;
};

// An action that records the nodes it visits and holds the elements above.
class RecordingAction : public SoAction {
 public:
  RecordingAction() {
    static SoActionMethodList methods(nullptr);
    static bool set = false;
    if (!set) {
      methods.addMethod(SoNode::getClassTypeId(), visitLeaf);
      methods.addMethod(SoGroup::getClassTypeId(), visitGroup);
      set = true;
    }
    traversalMethods = &methods;
  }
  SoType getTypeId() const override { return SoAction::getClassTypeId(); }
  std::vector<SoNode *> visited;
  std::vector<PathCode> codes;

 protected:
  const SoEnabledElementsList &getEnabledElements() const override {
    static SoEnabledElementsList list(nullptr);
    static bool set = false;
    if (!set) {
      list.enable(SoCacheElement::getClassTypeId(), SoCacheElement::getClassStackIndex());
      list.enable(SoTextureCoordinateBindingElement::getClassTypeId(),
                  SoTextureCoordinateBindingElement::getClassStackIndex());
      list.enable(TestLongElement::classTypeId, TestLongElement::classStackIndex);
      set = true;
    }
    return list;
  }

 private:
  static void visitLeaf(SoAction *a, SoNode *n) {
    RecordingAction *r = static_cast<RecordingAction *>(a);
    r->visited.push_back(n);
    r->codes.push_back(a->getCurPathCode());
  }
  static void visitGroup(SoAction *a, SoNode *n) {
    visitLeaf(a, n);
    SoGroup::doAction(a, n);
  }
};

class StatelessNode : public TestNode {
 public:
  SbBool affectsState() const override { return FALSE; }
};

class TestDetail : public SoDetail {
 public:
  explicit TestDetail(int v) : value(v) { alive++; }
  TestDetail(const TestDetail &d) : SoDetail(), value(d.value) { alive++; }
  ~TestDetail() override { alive--; }
  SoType getTypeId() const override { return SoDetail::getClassTypeId(); }
  SoDetail *copy() const override { return new TestDetail(*this); }
  int value;
  static inline int alive = 0;
};

class ActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initTestClasses();
    TestLongElement::initClass();
  }
};

}  // namespace

TEST_F(ActionTest, TraversalFollowsPathsAndVisitsStateChangesOffThem) {
  SoGroup *root = new SoGroup;
  root->ref();
  TestNode *before = new TestNode;
  StatelessNode *quiet = new StatelessNode;
  SoGroup *g = new SoGroup;
  TestNode *leafA = new TestNode, *leafB = new TestNode;
  TestNode *after = new TestNode;
  root->addChild(before);
  root->addChild(quiet);
  root->addChild(g);
  root->addChild(after);
  g->addChild(leafA);
  g->addChild(leafB);

  RecordingAction action;
  action.apply(root);
  EXPECT_EQ(action.visited.size(), 7u);

  SoPath *p = new SoPath(root);
  p->ref();
  p->append(2);
  p->append(1);
  RecordingAction onPath;
  onPath.apply(p);
  // The state-changing earlier sibling is visited, the quiet one and the
  // children after the path are not.
  EXPECT_EQ(onPath.visited, (std::vector<SoNode *>{root, before, g, leafA, leafB}));
  EXPECT_EQ(onPath.codes, (std::vector<SoAction::PathCode>{SoAction::PATH_IN, SoAction::PATH_OFF, SoAction::PATH_IN,
                                                           SoAction::PATH_OFF, SoAction::PATH_BELOW}));
  EXPECT_EQ(onPath.getCurPath()->getFullLength(), 0) << "the current path is emptied after apply";

  // Two paths through the same head in one traversal.
  SoPathList list;
  SoPath *q = new SoPath(root);
  q->append(0);
  list.append(q);
  list.append(p);
  RecordingAction onList;
  onList.apply(list);
  EXPECT_EQ(onList.visited, (std::vector<SoNode *>{root, before, g, leafA, leafB}));
  EXPECT_EQ(onList.codes[1], SoAction::PATH_BELOW);
  EXPECT_EQ(onList.codes[4], SoAction::PATH_BELOW);
  list.truncate(0);
  p->unref();
  root->unref();
}

// An outer cache built around a reused nested cache takes over the nested
// cache's dependencies from the current state.
TEST_F(ActionTest, NestedCacheDependencies) {
  RecordingAction action;
  SoGroup *g = new SoGroup;
  g->ref();
  action.apply(g);
  SoState *state = action.getState();
  ASSERT_NE(state, nullptr);
  const int idx = TestLongElement::classStackIndex;

  SoLongElement::set(idx, state, nullptr, 5);
  state->push();
  // The inner cache was built earlier and depends on the element.
  SoCache *inner = new SoCache(state);
  inner->ref();
  SoCacheElement::set(state, inner);
  EXPECT_EQ(SoLongElement::get(idx, state), 5);
  EXPECT_EQ(inner->getNumElementsUsed(), 1);
  state->pop();
  EXPECT_FALSE(state->isCacheOpen());

  // With no cache open nothing is recorded.
  SoCacheElement::addCacheDependency(state, inner);

  SoLongElement::set(idx, state, nullptr, 7);
  state->push();
  SoCache *outer = new SoCache(state);
  outer->ref();
  SoCacheElement::set(state, outer);
  state->push();
  SoCache *middle = new SoCache(state);
  middle->ref();
  SoCacheElement::set(state, middle);
  // Reusing the inner cache here: both open caches depend on what it does.
  SoCacheElement::addCacheDependency(state, inner);
  ASSERT_EQ(outer->getNumElementsUsed(), 1);
  ASSERT_EQ(middle->getNumElementsUsed(), 1);
  EXPECT_EQ(outer->getElementUsed(0)->getStackIndex(), idx);
  state->pop();
  state->pop();

  EXPECT_TRUE(outer->isValid(state)) << "recorded from the state (7), not the inner cache (5)";
  EXPECT_FALSE(inner->isValid(state));
  SoLongElement::set(idx, state, nullptr, 8);
  EXPECT_FALSE(outer->isValid(state));

  inner->unref();
  middle->unref();
  outer->unref();
  g->unref();
}

// The copies of the elements a cache depends on come from the heap and go
// back to it with their cache: many caches made and let go at once (as a
// world's render caches are) leave the heap as it was, where the element
// class's free list would keep as many copies as there ever were.
TEST_F(ActionTest, CachesGiveTheirElementCopiesBackToTheHeap) {
  RecordingAction action;
  SoGroup *g = new SoGroup;
  g->ref();
  action.apply(g);
  SoState *state = action.getState();
  ASSERT_NE(state, nullptr);
  // (A class of the toolkit's, whose instances its free list recycles.)
  SoTextureCoordinateBindingElement::set(state, nullptr, 5);
  std::vector<SoCache *> caches(20000, nullptr);
  const size_t before = SoReadBudget::heapInUse();
  for (SoCache *&cache : caches) {
    state->push();
    cache = new SoCache(state);
    cache->ref();
    SoCacheElement::set(state, cache);
    EXPECT_EQ(SoTextureCoordinateBindingElement::get(state), 5);
    state->pop();
  }
  EXPECT_EQ(caches.back()->getNumElementsUsed(), 1);
  for (SoCache *cache : caches) cache->unref();
  const size_t after = SoReadBudget::heapInUse();
  EXPECT_LE(after, before + 64 * 1024) << after - before << " bytes kept";
  g->unref();
}

TEST_F(ActionTest, TexCoordsIndexedByBinding) {
  struct Case {
    SoTextureCoordinateBindingElement::Binding binding;
    SbBool indexed;
  } cases[] = {
      {SoTextureCoordinateBindingElement::DEFAULT, TRUE},
      {SoTextureCoordinateBindingElement::PER_VERTEX, FALSE},
      {SoTextureCoordinateBindingElement::PER_VERTEX_INDEXED, TRUE},
  };
  RecordingAction action;
  SoGroup *g = new SoGroup;
  g->ref();
  action.apply(g);
  EXPECT_TRUE(SoIndexedShape::areTexCoordsIndexed(&action)) << "initial binding";
  for (const Case &c : cases) {
    SoTextureCoordinateBindingElement::set(action.getState(), nullptr, c.binding);
    EXPECT_EQ(SoIndexedShape::areTexCoordsIndexed(&action), c.indexed) << c.binding;
  }
  g->unref();
}

TEST_F(ActionTest, PickedPointCopiesOwnDetails) {
  SoGroup *g = new SoGroup;
  g->ref();
  TestNode *leaf = new TestNode;
  g->addChild(leaf);
  SoPath *p = new SoPath(g);
  p->ref();
  p->append(0);
  int alive = TestDetail::alive;
  {
    SoPickedPointList points;
    SoCallbackAction cb;
    cb.apply(g);
    SoPickedPoint *pp = new SoPickedPoint(p, cb.getState(), SbVec3f(0, 0, 0));
    EXPECT_TRUE(pp->setDetail(new TestDetail(3), leaf));
    EXPECT_TRUE(pp->setDetail(new TestDetail(4), g));
    TestNode *stranger = new TestNode;
    stranger->ref();
    EXPECT_FALSE(pp->setDetail(new TestDetail(9), stranger));
    stranger->unref();
    points.append(pp);
    SoPickedPoint *copy = pp->copy();
    EXPECT_NE(copy->getDetail(), pp->getDetail());
    delete copy;
    ASSERT_NE(pp->getDetail(), nullptr);
    EXPECT_EQ(static_cast<const TestDetail *>(pp->getDetail())->value, 3);
    EXPECT_EQ(static_cast<const TestDetail *>(pp->getDetail(g))->value, 4);

    SoDetailList details;
    details.append(new TestDetail(1));
    details.append(nullptr);
    SoDetailList other(details);
    EXPECT_EQ(other.getLength(), 2);
    EXPECT_NE(other[0], details[0]);
    EXPECT_EQ(other[1], nullptr);
    details.set(3, new TestDetail(2));
    EXPECT_EQ(details.getLength(), 4);
  }
  EXPECT_EQ(TestDetail::alive, alive);
  p->unref();
  g->unref();
}
