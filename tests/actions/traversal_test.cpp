// Registration of the element, action and node classes; path codes and
// application forms; the element state with its lazy copies and
// overrides; node ids, copies and names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../base/CountingAllocator.h"
#include "SoAction.h"
#include "SoCacheElement.h"
#include "SoCallbackAction.h"
#include "SoDebugError.h"
#include "SoEnabledElementsList.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoGroup.h"
#include "SoInteraction.h"
#include "SoNodeList.h"
#include "SoPath.h"
#include "SoPathList.h"
#include "SoState.h"
#include "SoTextureCoordinateBindingElement.h"
#include "../base/TestClasses.h"

namespace {

// Collects the debug errors posted while it lives.
struct DebugErrorCatcher {
  // Filled by the handler while the catcher is installed. Tests read the size to learn how many
  // errors a call posted.
  std::vector<std::string> messages;
  SoErrorHandlerCallback *oldCB;
  void *oldData;
  // The old handler and its data are read in the initializer list, before the body replaces them,
  // so the destructor can put them back. The handler lambda captures nothing and finds this object
  // through the data pointer, so the catcher must stay at its address while it lives.
  DebugErrorCatcher() : oldCB(SoDebugError::getHandlerCallback()), oldData(SoDebugError::getHandlerData()) {
    SoDebugError::setHandlerCallback(
        [](const SoError *e, void *data) {
          static_cast<DebugErrorCatcher *>(data)->messages.push_back(e->getDebugString().getString());
        },
        this);
  }
  ~DebugErrorCatcher() { SoDebugError::setHandlerCallback(oldCB, oldData); }
};

// One visit of the recording action.
struct Visit {
  SoNode *node;
  SoAction::PathCode code;
  // Filled for PATH_IN only. Any other code leaves it empty, which is what the expected lists in
  // the tests write as {}.
  std::vector<int> indices;
  bool operator==(const Visit &o) const { return node == o.node && code == o.code && indices == o.indices; }
};

// Records the path code of every node it visits; groups go on through
// SoGroup::doAction. Its state holds the texture-coordinate binding.
class TraversalRecordingAction : public SoAction {
 public:
  // The table is the shared static one, so making an action registers nothing anew. Adding methods
  // to it would change every recording action; a test that needs its own methods builds a list on
  // top of it and passes that to useMethods.
  TraversalRecordingAction() { traversalMethods = methodList(); }
  // Keeps the pointer only. The list has to outlive the applications that follow.
  void useMethods(SoActionMethodList *list) { traversalMethods = list; }
  SoType getTypeId() const override { return SoAction::getClassTypeId(); }

  // Built on first use and kept for the program's life. The SoNode entry serves any node type
  // without a nearer one, and the SoGroup entry takes over for groups and the types derived from
  // them.
  static SoActionMethodList *methodList() {
    static SoActionMethodList *list = [] {
      SoActionMethodList *l = new SoActionMethodList(nullptr);
      l->addMethod(SoNode::getClassTypeId(), visit);
      l->addMethod(SoGroup::getClassTypeId(), visitGroup);
      return l;
    }();
    return list;
  }

  std::vector<Visit> visits;
  // One entry per beginTraversal call during a path list application, so its size tells into how
  // many traversals the list was split.
  std::vector<SbBool> lastFlags;
  SoAction *nested = nullptr;

 protected:
  // Made with a null parent, the list takes in nothing from another list. The tests on lazy copies
  // and overrides rely on the binding element being enabled here.
  const SoEnabledElementsList &getEnabledElements() const override {
    static SoEnabledElementsList *list = [] {
      SoEnabledElementsList *l = new SoEnabledElementsList(nullptr);
      l->enable(SoTextureCoordinateBindingElement::getClassTypeId(),
                SoTextureCoordinateBindingElement::getClassStackIndex());
      return l;
    }();
    return *list;
  }
  // The flag is read before traversing, since it describes the part of the list about to be
  // applied.
  void beginTraversal(SoNode *node) override {
    if (getWhatAppliedTo() == PATH_LIST) lastFlags.push_back(isLastPathListAppliedTo());
    traverse(node);
  }

 private:
  static void visit(SoAction *a, SoNode *n) {
    TraversalRecordingAction *r = static_cast<TraversalRecordingAction *>(a);
    // -1 and null are sentinels: getPathCode may write its out-arguments only for PATH_IN, and the
    // check below catches a write for another code.
    int num = -1;
    const int *indices = nullptr;
    Visit v{n, a->getPathCode(num, indices), {}};
    // The indices are copied into the visit, so the record does not depend on the action's pointer
    // once the traversal has moved on.
    if (v.code == PATH_IN)
      v.indices.assign(indices, indices + num);
    else
      EXPECT_EQ(num, -1) << "out-arguments untouched off PATH_IN";
    r->visits.push_back(v);
  }
  // The group is recorded before its children, so visits come out in depth-first order with each
  // parent first.
  static void visitGroup(SoAction *a, SoNode *n) {
    visit(a, n);
    SoGroup::doAction(a, n);
  }
};

class TraversalTest : public ::testing::Test {
 protected:
  // Runs before each test, so initTestClasses has to bear repeated calls.
  void SetUp() override { initTestClasses(); }
};

// A{B, C{D, E}}
struct SmallScene {
  // Only A is referenced by the scene itself. The other nodes are held by their parents and go
  // when A's last reference does.
  SoGroup *A, *C;
  TestNode *B, *D, *E;
  SmallScene() {
    A = new SoGroup;
    A->ref();
    B = new TestNode;
    C = new SoGroup;
    D = new TestNode;
    E = new TestNode;
    A->addChild(B);
    A->addChild(C);
    C->addChild(D);
    C->addChild(E);
  }
  ~SmallScene() { A->unref(); }
  // Turns child indices into a path from A: {1, 1} leads through C to E, {1, 0} through C to D,
  // and {} is A alone. The path is returned without a reference, so the caller has to ref it or
  // put it in a list that does.
  SoPath *path(std::initializer_list<int> indices) const {
    SoPath *p = new SoPath(A);
    for (int i : indices) p->append(i);
    return p;
  }
};

}  // namespace

TEST_F(TraversalTest, ElementClassesRegisterInTheirOrder) {
  EXPECT_EQ(SoType::fromName("Element"), SoElement::getClassTypeId());
  EXPECT_EQ(SoElement::getClassTypeId().getName(), SbName("Element"));
  EXPECT_EQ(SoType::fromName("AccumulatedElement").getName(), SbName("AccumulatedElement"));
  EXPECT_EQ(SoType::fromName("SoReplacedElement").getName(), SbName("SoReplacedElement"));
  SoType glCoord = SoType::fromName("SoGLCoordinateElement");
  ASSERT_FALSE(glCoord.isBad());
  EXPECT_EQ(glCoord.getParent(), SoType::fromName("SoCoordinateElement"));
  // The GL class derives from the plain one and takes its stack, so a state can hold only one of
  // the two at that index.
  EXPECT_EQ(SoElement::getStackIndex(glCoord), SoElement::getStackIndex(SoType::fromName("SoCoordinateElement")));
  // Test element classes of this program may add stacks after the 56.
  EXPECT_EQ(SoElement::getNumStackIndices(), SoType::fromName("TestLongElement").isBad() ? 56 : 57);
  EXPECT_EQ(SoElement::getIdFromStackIndex(55), SoType::fromName("SoLocalBBoxMatrixElement"));
  EXPECT_EQ(SoTextureCoordinateBindingElement::getClassStackIndex(), 33);
  EXPECT_EQ(SoCacheElement::getClassStackIndex(), 1);
  // A class derived from an abstract base owns a stack; the last one is 55.
  EXPECT_EQ(SoElement::getStackIndex(SoType::fromName("SoLocalBBoxMatrixElement")), 55);
  EXPECT_EQ(SoElement::getStackIndex(SoType::fromName("SoBBoxModelMatrixElement")),
            SoElement::getStackIndex(SoType::fromName("SoModelMatrixElement")));
  // -1 marks a class without a stack of its own.
  EXPECT_EQ(SoElement::getStackIndex(SoType::fromName("SoLongElement")), -1);
}

TEST_F(TraversalTest, NodeAndActionClassesRegisterInTheirOrder) {
  struct Case {
    const char *name, *parent;
    // For node types this is the number action method tables are indexed with, as in
    // list.get(type.getData()). Registering a class at another place in the order would shift the
    // numbers after it. The action types here carry 0.
    int data;
    bool factory;
  } cases[] = {
      {"Node", "FieldContainer", 0, false},
      {"Camera", "Node", 1, false},
      {"Group", "Node", 2, true},
      {"Separator", "Group", 5, true},
      {"Shape", "Node", 6, false},
      {"Cube", "Shape", 21, true},
      {"UnknownNode", "Node", 84, true},
      {"Shuttle", "Translation", 88, true},
      {"SoRayPickAction", "SoPickAction", 0, false},
      {"SoWriteAction", "SoAction", 0, false},
  };
  for (const Case &c : cases) {
    SoType t = SoType::fromName(c.name);
    // An assertion and not an expectation, since the checks after it would say nothing useful
    // about a bad type.
    ASSERT_FALSE(t.isBad()) << c.name;
    EXPECT_EQ(t.getParent(), SoType::fromName(c.parent)) << c.name;
    EXPECT_EQ(t.getData(), c.data) << c.name;
    EXPECT_EQ(bool(t.canCreateInstance()), c.factory) << c.name;
  }
}

TEST_F(TraversalTest, InteractionInitRegistersOnce) {
  SoInteraction::init();
  SoTypeList first;
  // Counted after the first init, so whatever that call registers is already in the list. The
  // second call must then add nothing and leave the order as it was.
  int n = SoType::getAllDerivedFrom(SoNode::getClassTypeId(), first);
  EXPECT_FALSE(SoType::fromName("Selection").isBad());
  EXPECT_EQ(SoType::fromName("Selection").getParent(), SoType::fromName("Separator"));
  EXPECT_EQ(SoType::fromName("SoBoxHighlightRenderAction").getParent(), SoGLRenderAction::getClassTypeId());
  SoInteraction::init();
  SoTypeList second;
  EXPECT_EQ(SoType::getAllDerivedFrom(SoNode::getClassTypeId(), second), n);
  for (int i = 0; i < n; i++) EXPECT_EQ(first[i], second[i]);
}

TEST_F(TraversalTest, EnablingTableDecidesWhichStacksAnActionHolds) {
  // Separators need the cache element when rendering and computing boxes.
  SoGroup *g = new SoGroup;
  g->ref();
  SbViewportRegion vp;
  SoGLRenderAction render(vp);
  SoGetBoundingBoxAction box(vp);
  SoCallbackAction cb;
  // The group is empty. It is applied just so that each action sets up its state, which the checks
  // then look into.
  render.apply(g);
  box.apply(g);
  cb.apply(g);
  const int cache = SoCacheElement::getClassStackIndex();
  EXPECT_TRUE(render.getState()->isElementEnabled(cache));
  EXPECT_TRUE(box.getState()->isElementEnabled(cache));
  EXPECT_FALSE(cb.getState()->isElementEnabled(cache));
  // Shared stacks hold the GL class in the render action only.
  const int coordStack = SoElement::getStackIndex(SoType::fromName("SoCoordinateElement"));
  EXPECT_EQ(render.getState()->getConstElement(coordStack)->getTypeId(), SoType::fromName("SoGLCoordinateElement"));
  EXPECT_EQ(cb.getState()->getConstElement(coordStack)->getTypeId(), SoType::fromName("SoCoordinateElement"));
  // The matrix action's state holds the switch, units and viewport region.
  SoGetMatrixAction mx(vp);
  mx.apply(g);
  std::vector<std::string> held;
  // The walk goes by stack index, so the names come out in stack order and the expected list has
  // to be written in that order.
  for (int i = 0; i < SoElement::getNumStackIndices(); i++)
    if (mx.getState()->isElementEnabled(i))
      held.push_back(mx.getState()->getConstElement(i)->getTypeId().getName().getString());
  EXPECT_EQ(held, (std::vector<std::string>{"SoSwitchElement", "SoUnitsElement", "SoViewportRegionElement"}));
  // Enabling a base where the derived type is set keeps the derived one,
  // in either order.
  SoEnabledElementsList list(nullptr);
  SoType coord = SoType::fromName("SoCoordinateElement");
  SoType glCoord = SoType::fromName("SoGLCoordinateElement");
  int idx = SoElement::getStackIndex(coord);
  list.enable(glCoord, idx);
  list.enable(coord, idx);
  EXPECT_EQ(SoTypeList(list.getElements())[idx], glCoord);
  SoEnabledElementsList other(nullptr);
  other.enable(coord, idx);
  other.enable(glCoord, idx);
  EXPECT_EQ(SoTypeList(other.getElements())[idx], glCoord);
  // A child list takes in its parent's entries, also those enabled later.
  SoEnabledElementsList child(&list);
  SoType binding = SoTextureCoordinateBindingElement::getClassTypeId();
  // The child list was made before this call, so a copy of the parent's entries taken at
  // construction would miss the binding at 33.
  list.enable(binding, 33);
  SoTypeList merged(child.getElements());
  EXPECT_EQ(merged[idx], glCoord);
  EXPECT_EQ(merged[33], binding);
  g->unref();
}

TEST_F(TraversalTest, PathCodesAlongOnePath) {
  SmallScene s;
  // The path runs A, C, E. A and C are PATH_IN, each with the index of the child to go to, 1 both
  // times. B and D stand left of the path and are still visited, as PATH_OFF. E is the tail, and a
  // tail already counts as PATH_BELOW.
  SoPath *p = s.path({1, 1});
  p->ref();
  TraversalRecordingAction action;
  action.apply(p);
  std::vector<Visit> expected = {{s.A, SoAction::PATH_IN, {1}},
                                 {s.B, SoAction::PATH_OFF, {}},
                                 {s.C, SoAction::PATH_IN, {1}},
                                 {s.D, SoAction::PATH_OFF, {}},
                                 {s.E, SoAction::PATH_BELOW, {}}};
  EXPECT_EQ(action.visits, expected);

  // With no indices the head is also the tail, so all five nodes lie below the path.
  SoPath *head = s.path({});
  head->ref();
  TraversalRecordingAction whole;
  whole.apply(head);
  ASSERT_EQ(whole.visits.size(), 5u);
  for (const Visit &v : whole.visits) EXPECT_EQ(v.code, SoAction::PATH_BELOW);
  head->unref();
  p->unref();
}

TEST_F(TraversalTest, PathListsSplitByHead) {
  SmallScene s, t;
  SoPathList list;
  // The list holds {1, 0} twice and {1} for the head s.A, and {0} for t.A. The first three come
  // down to {1}, so two traversals remain, one per head, and only the second reports being the
  // last.
  list.append(s.path({1, 0}));
  list.append(t.path({0}));
  list.append(s.path({
      1,
      0,
  }));
  // A path continuing another is dropped: C alone covers C's subgraph.
  list.append(s.path({1}));
  TraversalRecordingAction action;
  action.apply(list);
  ASSERT_EQ(action.lastFlags.size(), 2u);
  EXPECT_FALSE(action.lastFlags[0]);
  EXPECT_TRUE(action.lastFlags[1]);
  // With {1} alone, C is the tail and D and E are both below it. Had {1, 0} stayed in its place, D
  // would be the tail and E would not count.
  int belowInS = 0;
  for (const Visit &v : action.visits)
    if ((v.node == s.D || v.node == s.E) && v.code == SoAction::PATH_BELOW) belowInS++;
  EXPECT_EQ(belowInS, 2) << "both children of C lie below the shorter path";
  // The record of what was applied to is cleared once the application ends.
  EXPECT_EQ(action.getPathListAppliedTo(), nullptr);
  list.truncate(0);
}

TEST_F(TraversalTest, NothingToApplyToDoesNothing) {
  SoPath *empty = new SoPath;
  empty->ref();
  SoPathList emptyList, listOfEmpty;
  listOfEmpty.append(new SoPath);
  listOfEmpty.append(new SoPath);
  TraversalRecordingAction action;
  // The cast picks the node overload; a bare nullptr would fit the path overload as well.
  action.apply(static_cast<SoNode *>(nullptr));
  action.apply(empty);
  action.apply(emptyList);
  action.apply(listOfEmpty);
  // The TRUE form promises a list already sorted and free of duplicates, so the headless paths
  // have to be turned away without that preparation too.
  action.apply(listOfEmpty, TRUE);
  EXPECT_TRUE(action.visits.empty());
  EXPECT_TRUE(action.lastFlags.empty());
  listOfEmpty.truncate(0);
  empty->unref();
}

TEST_F(TraversalTest, NestedApplicationKeepsTheOuterRecord) {
  SmallScene s;
  SoPath *p = s.path({1, 1});
  p->ref();
  TestNode *other = new TestNode;
  other->ref();
  // An action whose visit of D applies it to another node.
  struct Nesting : TraversalRecordingAction {
    TestNode *other;
    SoNode *d;
    // What the outer action says it was applied to, read right after the nested application
    // returns. It must be PATH again and not the NODE of the inner call.
    std::vector<SoAction::AppliedCode> codes;
  } action;
  action.other = other;
  action.d = s.D;
  // Methods are plain function pointers, so the lambda cannot capture the action and reaches it
  // through this static pointer.
  static Nesting *current;
  current = &action;
  // The new list inherits the group method from the recording list; its own TestNode entry
  // replaces the inherited one for leaves.
  SoActionMethodList methods(TraversalRecordingAction::methodList());
  methods.addMethod(TestNode::getClassTypeId(), [](SoAction *a, SoNode *n) {
    // The nested application runs this same method for the other node. That node is not D, so it
    // is recorded and the nesting stops at one level.
    if (n == current->d) {
      current->apply(current->other);
      current->codes.push_back(current->getWhatAppliedTo());
    }
    int num;
    const int *idx;
    current->visits.push_back({n, a->getPathCode(num, idx), {}});
  });
  action.useMethods(&methods);
  action.apply(p);
  ASSERT_EQ(action.codes.size(), 1u);
  EXPECT_EQ(action.codes[0], SoAction::PATH);
  // The visit of D after the nested application still sees its own code,
  // and E is still reached below the path.
  ASSERT_GE(action.visits.size(), 2u);
  EXPECT_EQ(action.visits.back().node, s.E);
  EXPECT_EQ(action.visits.back().code, SoAction::PATH_BELOW);
  other->unref();
  p->unref();
}

TEST_F(TraversalTest, MethodTablesFollowLateRegistrations) {
  // Static so that the captureless lambdas can count in them, and set to zero below so that a
  // repeated run starts afresh.
  static int leafVisits, derivedVisits;
  leafVisits = derivedVisits = 0;
  SoActionMethodList parent(nullptr);
  SoActionMethodList list(&parent);
  parent.addMethod(TestNode::getClassTypeId(), [](SoAction *, SoNode *) { leafVisits++; });
  list.setUp();
  // The child list inherits through its parent for node types without an
  // entry of their own.
  list.get(DerivedTestNode::getClassTypeId().getData())(nullptr, nullptr);
  EXPECT_EQ(leafVisits, 1);
  list.get(SoGroup::getClassTypeId().getData())(nullptr, nullptr);
  EXPECT_EQ(leafVisits, 1) << "groups end at nullAction";
  // A method added for an ancestor after a set-up reaches the descendants
  // it had filled by inheritance, but not explicit entries.
  list.addMethod(TestNode::getClassTypeId(), [](SoAction *, SoNode *) { derivedVisits++; });
  list.setUp();
  list.get(DerivedTestNode::getClassTypeId().getData())(nullptr, nullptr);
  EXPECT_EQ(derivedVisits, 1);
  // A node class registered after a set-up gets its entry at the next one.
  static SoType late = SoType::createType(DerivedTestNode::getClassTypeId(), "LateTestNode", nullptr,
                                          static_cast<short>(SoNode::getNextActionMethodIndex() + 500));
  list.setUp();
  list.get(late.getData())(nullptr, nullptr);
  EXPECT_EQ(derivedVisits, 2);
}

TEST_F(TraversalTest, StateCopiesLazilyAndHonoursOverrides) {
  SoGroup *g = new SoGroup;
  g->ref();
  TraversalRecordingAction action;
  // Applying to an empty group gives the action its state, which stays at its base depth
  // afterwards, so the test can push, set and pop by hand.
  action.apply(g);
  SoState *state = action.getState();
  ASSERT_NE(state, nullptr);
  using Binding = SoTextureCoordinateBindingElement;
  const int idx = Binding::getClassStackIndex();
  // With a null node there is no override flag to take into account, so the value is simply set.
  Binding::set(state, nullptr, Binding::PER_VERTEX);
  const SoElement *outer = state->getConstElement(idx);

  state->push();
  EXPECT_EQ(state->getConstElement(idx), outer) << "no copy before a change";
  Binding::set(state, nullptr, Binding::DEFAULT);
  // The first set after a push makes an instance for this depth. The outer one has to stay
  // untouched, because the pop goes back to it.
  const SoElement *inner = state->getConstElement(idx);
  EXPECT_NE(inner, outer);
  Binding::set(state, nullptr, Binding::PER_VERTEX_INDEXED);
  EXPECT_EQ(state->getConstElement(idx), inner) << "one instance per depth";
  state->pop();
  EXPECT_EQ(state->getConstElement(idx), outer);
  EXPECT_EQ(Binding::get(state), Binding::PER_VERTEX);

  // An overriding node blocks later sets, deeper ones too, until popped.
  TestNode *strong = new TestNode, *weak = new TestNode;
  strong->ref();
  weak->ref();
  strong->setOverride(TRUE);
  state->push();
  // Setting from a node with its override flag on also marks the element type as overridden at
  // this depth, which the count of 1 shows.
  Binding::set(state, strong, Binding::DEFAULT);
  EXPECT_EQ(state->getOverriddenTypes().getLength(), 1);
  Binding::set(state, weak, Binding::PER_VERTEX_INDEXED);
  state->push();
  Binding::set(state, weak, Binding::PER_VERTEX_INDEXED);
  EXPECT_EQ(Binding::get(state), Binding::DEFAULT);
  // The first pop leaves the depth below the override and the second leaves the override's own
  // depth. Only then is the mark gone, and the weak node can set the element again.
  state->pop();
  state->pop();
  EXPECT_EQ(state->getOverriddenTypes().getLength(), 0);
  Binding::set(state, weak, Binding::PER_VERTEX_INDEXED);
  EXPECT_EQ(Binding::get(state), Binding::PER_VERTEX_INDEXED);

  // A pop at the base depth is refused; the bottom instances stay.
  {
    DebugErrorCatcher errors;
    // The depth is read first because the refused pop must leave it unchanged. One debug error is
    // expected, and the value set at the base must still be readable.
    int depth = state->getDepth();
    state->pop();
    EXPECT_EQ(state->getDepth(), depth);
    EXPECT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(Binding::get(state), Binding::PER_VERTEX_INDEXED);
  }
  strong->unref();
  weak->unref();
  g->unref();
}

TEST_F(TraversalTest, StacksTheStateLacksAreNeverTouched) {
  SoGroup *g = new SoGroup;
  g->ref();
  // The matrix action's state holds no binding element.
  SoGetMatrixAction mx(SbViewportRegion{});
  mx.apply(g);
  SoState *state = mx.getState();
  using Binding = SoTextureCoordinateBindingElement;
  ASSERT_FALSE(state->isElementEnabled(Binding::getClassStackIndex()));
  EXPECT_EQ(state->getElement(Binding::getClassStackIndex(), FALSE), nullptr);
  // An index beyond all stacks gets the same null answer as a stack that is not enabled.
  EXPECT_EQ(state->getElement(999, FALSE), nullptr);
  // The set finds no instance and has no effect, and get falls back to the element's default, so
  // nodes may do both without asking whether the action holds the stack.
  Binding::set(state, nullptr, Binding::PER_VERTEX);
  EXPECT_EQ(Binding::get(state), Binding::getDefault());
  g->unref();
}

TEST_F(TraversalTest, SteadyTraversalAllocatesNothing) {
  SoGroup *root = new SoGroup;
  root->ref();
  for (int i = 0; i < 100; i++) root->addChild(new TestNode);
  // Each leaf pushes, sets an element and pops.
  TraversalRecordingAction action;
  SoActionMethodList methods(TraversalRecordingAction::methodList());
  // Both recording methods are replaced, since appending to visits would allocate and spoil the
  // count.
  methods.addMethod(TestNode::getClassTypeId(), [](SoAction *a, SoNode *n) {
    SoState *s = a->getState();
    s->push();
    SoTextureCoordinateBindingElement::set(s, n, SoTextureCoordinateBindingElement::PER_VERTEX);
    s->pop();
  });
  methods.addMethod(SoGroup::getClassTypeId(), [](SoAction *a, SoNode *n) { SoGroup::doAction(a, n); });
  action.useMethods(&methods);
  // A first application outside the count, so that the state, the method table and the element
  // instances are already there. The five counted ones then do 500 push, set and pop rounds.
  action.apply(root);
  counting_allocator::allocations = 0;
  counting_allocator::counting = true;
  for (int i = 0; i < 5; i++) action.apply(root);
  // Switched off before the check, so allocations made by the test framework are not counted.
  counting_allocator::counting = false;
  EXPECT_EQ(counting_allocator::allocations, 0);
  root->unref();
}

TEST_F(TraversalTest, NodeIdsOverridesCopiesAndNames) {
  TestNode *n = new TestNode;
  n->ref();
  uint32_t id = n->getNodeId();
  n->setOverride(TRUE);
  // Both the override flag and a field change must give the node a higher id, since the id stands
  // for the node's present contents.
  EXPECT_GT(n->getNodeId(), id);
  id = n->getNodeId();
  n->a.setValue(2.5f);
  EXPECT_GT(n->getNodeId(), id);

  n->setName("N");
  n->b.setValue(7);
  SoNode *c = n->copy(FALSE);
  c->ref();
  EXPECT_EQ(c->getTypeId(), TestNode::getClassTypeId());
  EXPECT_EQ(static_cast<TestNode *>(c)->a.getValue(), 2.5f);
  EXPECT_EQ(static_cast<TestNode *>(c)->b.getValue(), 7);
  EXPECT_EQ(c->getName(), SbName("N"));
  // Two nodes now bear the name. The single lookup gives the later one, the copy, while the list
  // form finds both.
  EXPECT_EQ(SoNode::getByName("N"), c);
  SoNodeList named;
  EXPECT_EQ(SoNode::getByName("N", named), 2);
  EXPECT_EQ(SoNode::getByName("NoSuchName"), nullptr);

  // With connections the copy keeps its connection.
  TestNode *source = new TestNode;
  SoGroup *g = new SoGroup;
  g->ref();
  g->addChild(source);
  g->addChild(n);
  // Source and n are children of the same group, so copying the group copies both ends of the
  // connection. Child 1 is the copy of n.
  n->a.connectFrom(&source->a);
  SoNode *gc = g->copy(TRUE);
  ASSERT_NE(gc, nullptr);
  gc->ref();
  ASSERT_EQ(static_cast<SoGroup *>(gc)->getNumChildren(), 2);
  TestNode *copied = static_cast<TestNode *>(static_cast<SoGroup *>(gc)->getChild(1));
  EXPECT_TRUE(copied->a.isConnected());
  gc->unref();
  g->unref();
  c->unref();
  n->unref();
}

// The callback action calls, at each node, the callbacks registered for its
// type or a type it derives from, in the order they were added: with many
// records (past 32), with many node types met in turn, and with a callback
// that adds another while the traversal runs (the new one is called from the
// next node on, and at the node itself when it applies to it).
TEST_F(TraversalTest, CallbackActionCallsTheCallbacksOfEachNodesTypesInOrder) {
  SoGroup *root = new SoGroup;
  root->ref();
  // Each round adds a leaf and a group with one leaf, so with the root there are 1 + 30 * 3 = 91
  // nodes.
  for (int i = 0; i < 30; i++) {
    root->addChild(new TestNode);
    SoGroup *g = new SoGroup;
    g->addChild(new TestNode);
    root->addChild(g);
  }
  struct Call {
    int record;
    SoNode *node;
    bool operator==(const Call &o) const { return record == o.record && node == o.node; }
  };
  struct Log {
    std::vector<Call> calls;
    SoCallbackAction *action = nullptr;
    bool added = false;
  } log;
  struct Entry {
    Log *log;
    int record;
  };
  std::vector<Entry> entries;
  // The action keeps pointers to these entries, so the vector must never grow past its reserve: 40
  // are added and 50 fit.
  entries.reserve(50);
  SoCallbackAction action;
  log.action = &action;
  const SoType types[3] = {SoNode::getClassTypeId(), SoGroup::getClassTypeId(), TestNode::getClassTypeId()};
  std::vector<SoType> recordTypes;
  auto cb = [](void *data, SoCallbackAction *, const SoNode *node) {
    Entry *e = static_cast<Entry *>(data);
    e->log->calls.push_back({e->record, const_cast<SoNode *>(node)});
    // The 20th group's pre callback adds one for every node.
    if (e->record == 0 && node->isOfType(SoGroup::getClassTypeId()) && !e->log->added && e->log->calls.size() > 200) {
      e->log->added = true;
      // Static because the action keeps its address after this callback returns. The log pointer
      // is set anew each time, as the log belongs to one run of the test.
      static Entry late{nullptr, 99};
      late.log = e->log;
      e->log->action->addPreCallback(
          SoNode::getClassTypeId(),
          [](void *d, SoCallbackAction *, const SoNode *n) {
            Entry *l = static_cast<Entry *>(d);
            l->log->calls.push_back({l->record, const_cast<SoNode *>(n)});
            return SoCallbackAction::CONTINUE;
          },
          &late);
    }
    return SoCallbackAction::CONTINUE;
  };
  for (int i = 0; i < 40; i++) {
    entries.push_back({&log, i});
    // 7 leaves a remainder of 1 when divided by 3, so the types simply take turns: records 0, 3, 6
    // and so on are for SoNode, 1, 4, 7 for SoGroup and 2, 5, 8 for TestNode.
    recordTypes.push_back(types[(i * 7) % 3]);
    action.addPreCallback(recordTypes.back(), cb, &entries.back());
  }
  action.apply(root);
  // What the records say, worked out node by node.
  std::vector<Call> expected;
  bool late = false;
  size_t count = 0;
  // The nodes in traversal order: the root, then each child, with a group's single leaf right
  // after the group.
  std::vector<SoNode *> order{root};
  for (int i = 0; i < root->getNumChildren(); i++) {
    order.push_back(root->getChild(i));
    if (root->getChild(i)->isOfType(SoGroup::getClassTypeId()))
      order.push_back(static_cast<SoGroup *>(root->getChild(i))->getChild(0));
  }
  for (SoNode *n : order) {
    bool addNow = false;
    for (int r = 0; r < 40; r++) {
      if (!n->isOfType(recordTypes[size_t(r)])) continue;
      expected.push_back({r, n});
      count++;
      // The same test as in the callback, made after the call is counted, just as the log is
      // measured after its push. Only noting it here keeps record 99 behind the other records of
      // this node, where a callback added last belongs.
      if (r == 0 && n->isOfType(SoGroup::getClassTypeId()) && !late && count > 200) addNow = true;
    }
    if (addNow) late = true;
    if (late) {
      expected.push_back({99, n});
      count++;
    }
  }
  EXPECT_TRUE(log.added);
  // 91 nodes with 27 calls each, and record 99 at the ninth node and the 82 after it, make 2457 +
  // 83 = 2540 calls.
  ASSERT_EQ(log.calls.size(), expected.size());
  EXPECT_TRUE(log.calls == expected);
  root->unref();
}
