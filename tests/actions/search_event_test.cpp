// The search action (by node, type and name; first, last or all matches),
// the event-handling action (grabbing, handled events, the lazy pick) and
// the scene manager's event and action handling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ActionTestNodes.h"
#include "SoEvent.h"
#include "SoEventCallback.h"
#include "SoHandleEventAction.h"
#include "SoModelMatrixElement.h"
#include "SoOutput.h"
#include "SoOrthographicCamera.h"
#include "SoPath.h"
#include "SoPickedPoint.h"
#include "SoPickedPointList.h"
#include "SoRayPickAction.h"
#include "SoSceneManager.h"
#include "SoSearchAction.h"
#include "SoSeparator.h"
#include "SoViewVolumeElement.h"
#include "SoWriteAction.h"

namespace {

// A group that searches itself, then its children, and passes events to
// its children, as the toolkit's groups do.
class SearchGroup : public SoGroup {
 public:
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoGroup::getClassTypeId(), "SearchTestGroup", nullptr,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  void search(SoSearchAction *a) override {
    SoNode::search(a);
    if (!a->isFound()) SoGroup::doAction(a, this);
  }
  void handleEvent(SoHandleEventAction *a) override { SoGroup::doAction(a, this); }
  void pick(SoPickAction *a) override { SoGroup::doAction(a, this); }

 private:
  static inline SoType classTypeId;
};

// A leaf that does what the test says with each event and logs its grab.
class EventNode : public SoNode {
 public:
  std::function<void(SoHandleEventAction *)> onEvent;
  std::vector<std::string> *log = nullptr;
  std::string label;

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "EventTestNode", nullptr,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  void handleEvent(SoHandleEventAction *a) override {
    events++;
    if (onEvent) onEvent(a);
  }
  void grabEventsSetup() override {
    if (log != nullptr) log->push_back(label + " setup");
  }
  void grabEventsCleanup() override {
    if (log != nullptr) log->push_back(label + " cleanup");
  }
  int events = 0;

 private:
  static inline SoType classTypeId;
};

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initActionTestNodes();
    SearchGroup::initClass();
    // A{B, C{D}}: B and D are leaves of one class, both named "x".
    a = new SearchGroup;
    a->ref();
    b = new FnNode;
    c = new SearchGroup;
    d = new FnNode;
    b->setName("x");
    d->setName("x");
    a->addChild(b);
    a->addChild(c);
    c->addChild(d);
  }
  void TearDown() override { a->unref(); }

  // The nodes of a path, head first.
  static std::vector<SoNode *> nodesOf(const SoPath *p) {
    std::vector<SoNode *> out;
    if (p == nullptr) return out;
    for (int i = 0; i < p->getFullLength(); i++) out.push_back(p->getNode(i));
    return out;
  }

  SearchGroup *a, *c;
  FnNode *b, *d;
};

}  // namespace

TEST_F(SearchTest, FirstLastAndAllMatchesOfTypeNameAndNode) {
  using Nodes = std::vector<SoNode *>;
  SoSearchAction sa;

  sa.setType(FnNode::getClassTypeId());
  sa.apply(a);
  EXPECT_EQ(nodesOf(sa.getPath()), (Nodes{a, b})) << "first match in depth-first order";

  sa.setInterest(SoSearchAction::INTEREST_LAST);
  sa.apply(a);
  EXPECT_EQ(nodesOf(sa.getPath()), (Nodes{a, c, d}));

  sa.reset();
  sa.setName("x");
  sa.setInterest(SoSearchAction::INTEREST_ALL);
  sa.apply(a);
  ASSERT_EQ(sa.getPaths().getLength(), 2);
  EXPECT_EQ(nodesOf(sa.getPaths()[0]), (Nodes{a, b}));
  EXPECT_EQ(nodesOf(sa.getPaths()[1]), (Nodes{a, c, d}));
  EXPECT_EQ(sa.getPath(), nullptr);
  // A second search starts its list afresh.
  sa.apply(a);
  EXPECT_EQ(sa.getPaths().getLength(), 2);

  // Criteria combine: the name and the node must both hold.
  sa.reset();
  sa.setName("x");
  sa.setNode(d);
  sa.apply(a);
  EXPECT_EQ(nodesOf(sa.getPath()), (Nodes{a, c, d}));
  sa.setNode(c);
  sa.apply(a);
  EXPECT_EQ(sa.getPath(), nullptr) << "c is not named x";

  // No criterion: the root matches and the search stops there.
  sa.reset();
  sa.apply(a);
  EXPECT_EQ(nodesOf(sa.getPath()), (Nodes{a}));
}

TEST_F(SearchTest, DerivedTypesOnlyWhenAllowed) {
  SoSearchAction sa;
  sa.setType(SoGroup::getClassTypeId(), TRUE);
  sa.setInterest(SoSearchAction::INTEREST_ALL);
  sa.apply(a);
  EXPECT_EQ(sa.getPaths().getLength(), 2) << "both search groups are groups";

  sa.setType(SoGroup::getClassTypeId(), FALSE);
  sa.apply(a);
  EXPECT_EQ(sa.getPaths().getLength(), 0);

  sa.setType(SearchGroup::getClassTypeId(), FALSE);
  sa.apply(a);
  EXPECT_EQ(sa.getPaths().getLength(), 2);

  // The bad type stops looking for a type.
  sa.setType(SoType::badType());
  EXPECT_EQ(sa.getFind() & SoSearchAction::TYPE, 0);
}

TEST_F(SearchTest, ResetReleasesTheFoundPathButKeepsTheName) {
  SoSearchAction sa;
  sa.setName("x");
  sa.apply(a);
  SoPath *found = sa.getPath();
  ASSERT_NE(found, nullptr);
  found->ref();
  EXPECT_EQ(found->getRefCount(), 2);
  sa.reset();
  EXPECT_EQ(sa.getPath(), nullptr);
  EXPECT_EQ(found->getRefCount(), 1) << "the action let go of its path";
  EXPECT_EQ(sa.getName(), SbName("x"));
  EXPECT_EQ(sa.getFind(), 0);
  EXPECT_EQ(sa.getInterest(), SoSearchAction::INTEREST_FIRST);
  found->unref();

  // A new search releases the path of the one before.
  sa.setNode(d);
  sa.apply(a);
  found = sa.getPath();
  found->ref();
  sa.setNode(b);
  sa.apply(a);
  EXPECT_EQ(found->getRefCount(), 1);
  found->unref();
}

TEST_F(SearchTest, SearchingAPathFindsOnlyAlongIt) {
  // Applied to the path A->C, the search sees A, C and what lies below C,
  // and of the nodes off the path only those that affect the state.
  b->isShape = true;
  SoPath *path = new SoPath(a);
  path->ref();
  path->append(1);
  SoSearchAction sa;
  sa.setName("x");
  sa.setInterest(SoSearchAction::INTEREST_ALL);
  sa.apply(path);
  ASSERT_EQ(sa.getPaths().getLength(), 1);
  EXPECT_EQ(sa.getPaths()[0]->getTail(), d);
  path->unref();
}

namespace {

class EventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initActionTestNodes();
    SearchGroup::initClass();
    EventNode::initClass();
  }
};

// An orthographic camera of a 2x2 square around the origin looking down -z
// that points the ray-pick action's ray through its window point.
FnNode *testCamera() {
  FnNode *camera = new FnNode;
  camera->onPick = [camera](SoAction *a) {
    SbViewVolume volume;
    volume.ortho(-1, 1, -1, 1, 1, 10);
    volume.translateCamera(SbVec3f(0, 0, 5));
    SoViewVolumeElement::set(a->getState(), camera, volume);
    static_cast<SoRayPickAction *>(a)->computeWorldSpaceRay();
  };
  return camera;
}

// A triangle around the origin in the plane z = 0 that counts its picks.
FnNode *countingTriangle(int &picks) {
  FnNode *shape = new FnNode;
  shape->isShape = true;
  shape->onPick = [&picks](SoAction *a) {
    picks++;
    SoRayPickAction *rp = static_cast<SoRayPickAction *>(a);
    rp->setObjectSpace();
    SbVec3f p, bary;
    SbBool front;
    if (rp->intersect(SbVec3f(-1, -1, 0), SbVec3f(1, -1, 0), SbVec3f(0, 1, 0), p, bary, front)) rp->addIntersection(p);
  };
  return shape;
}

// An event at the centre of a 100x100 window, set in an event action.
struct CentreEvent {
  SoHandleEventAction action{SbViewportRegion(100, 100)};
  SoEvent event;
  CentreEvent() {
    event.setPosition(SbVec2s(50, 50));
    action.setEvent(&event);
  }
};

}  // namespace

TEST_F(EventTest, AGrabberThatHandlesEverythingKeepsTheSceneFromEvents) {
  SearchGroup *root = new SearchGroup;
  root->ref();
  EventNode *sceneNode = new EventNode;
  root->addChild(sceneNode);
  EventNode *grabber = new EventNode;
  grabber->ref();
  grabber->onEvent = [](SoHandleEventAction *a) { a->setHandled(); };

  SoHandleEventAction ha(SbViewportRegion(100, 100));
  SoEvent ev;
  ha.setEvent(&ev);
  EXPECT_EQ(ha.getEvent(), &ev);
  ha.apply(root);
  EXPECT_EQ(sceneNode->events, 1);
  EXPECT_FALSE(ha.isHandled());

  ha.setGrabber(grabber);
  for (int i = 0; i < 3; i++) {
    ha.apply(root);
    EXPECT_TRUE(ha.isHandled());
  }
  EXPECT_EQ(grabber->events, 3);
  EXPECT_EQ(sceneNode->events, 1) << "the scene saw nothing while grabbed";

  // A grabber that leaves the event unhandled lets the scene see it.
  grabber->onEvent = nullptr;
  ha.apply(root);
  EXPECT_EQ(sceneNode->events, 2);

  grabber->onEvent = [](SoHandleEventAction *a) { a->setHandled(); };
  ha.releaseGrabber();
  EXPECT_EQ(ha.getGrabber(), nullptr);
  ha.apply(root);
  EXPECT_EQ(sceneNode->events, 3) << "delivery is back to normal";
  EXPECT_EQ(grabber->events, 4);
  grabber->unref();
  root->unref();
}

TEST_F(EventTest, ChangingTheGrabberCleansUpBeforeSettingUp) {
  std::vector<std::string> log;
  EventNode *a = new EventNode, *b = new EventNode;
  a->ref();
  b->ref();
  a->log = b->log = &log;
  a->label = "a";
  b->label = "b";
  SoHandleEventAction ha(SbViewportRegion(100, 100));
  ha.setGrabber(a);
  ha.setGrabber(b);
  EXPECT_EQ(log, (std::vector<std::string>{"a setup", "a cleanup", "b setup"}));
  log.clear();
  ha.setGrabber(b);
  EXPECT_EQ(log, (std::vector<std::string>{"b cleanup", "b setup"}));
  log.clear();
  ha.releaseGrabber();
  EXPECT_EQ(log, (std::vector<std::string>{"b cleanup"}));
  a->unref();
  b->unref();
}

TEST_F(EventTest, OnePickPerEventHoweverManyNodesAsk) {
  int picks = 0;
  SearchGroup *root = new SearchGroup;
  root->ref();
  root->addChild(testCamera());
  root->addChild(countingTriangle(picks));
  EventNode *first = new EventNode, *second = new EventNode;
  std::vector<const SoPickedPoint *> seen;
  first->onEvent = second->onEvent = [&seen](SoHandleEventAction *a) { seen.push_back(a->getPickedPoint()); };
  root->addChild(first);
  root->addChild(second);

  CentreEvent centre;
  SoHandleEventAction &ha = centre.action;
  SoEvent &ev = centre.event;
  ha.apply(root);
  EXPECT_EQ(picks, 1);
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_NEAR(seen[0]->getPoint()[2], 0.0f, 1e-5f);
  EXPECT_EQ(seen[0]->getPath()->getTail(), root->getChild(1));

  // The next event picks again.
  ha.apply(root);
  EXPECT_EQ(picks, 2);

  // Off the triangle: no point, still one pick.
  seen.clear();
  ev.setPosition(SbVec2s(2, 97));
  ha.apply(root);
  EXPECT_EQ(picks, 3);
  EXPECT_EQ(seen, (std::vector<const SoPickedPoint *>{nullptr, nullptr}));

  // Nobody asks: no pick at all.
  first->onEvent = second->onEvent = nullptr;
  ha.apply(root);
  EXPECT_EQ(picks, 3);
  root->unref();
}

TEST_F(EventTest, PickedPointListHoldsEveryHitNearestFirst) {
  int nearPicks = 0, farPicks = 0;
  SearchGroup *root = new SearchGroup;
  root->ref();
  root->addChild(testCamera());
  // Two triangles, the second nearer to the camera at z = 5.
  FnNode *far = countingTriangle(farPicks);
  FnNode *mover = new FnNode;
  mover->onPick = [mover](SoAction *a) { SoModelMatrixElement::translateBy(a->getState(), mover, SbVec3f(0, 0, 1)); };
  root->addChild(far);
  root->addChild(mover);
  root->addChild(countingTriangle(nearPicks));
  EventNode *asker = new EventNode;
  int hits = 0;
  const SoPickedPoint *nearest = nullptr;
  asker->onEvent = [&](SoHandleEventAction *a) {
    const SoPickedPointList &list = a->getPickedPointList();
    hits = list.getLength();
    nearest = a->getPickedPoint();
  };
  root->addChild(asker);

  CentreEvent centre;
  SoHandleEventAction &ha = centre.action;
  ha.apply(root);
  EXPECT_EQ(hits, 2);
  ASSERT_NE(nearest, nullptr);
  EXPECT_NEAR(nearest->getPoint()[2], 1.0f, 1e-5f);
  EXPECT_EQ(nearPicks + farPicks, 2);
  root->unref();
}

TEST_F(EventTest, AppliedToAPathThePickFollowsThePath) {
  int picks = 0, otherPicks = 0;
  SearchGroup *root = new SearchGroup;
  root->ref();
  SearchGroup *inner = new SearchGroup;
  root->addChild(countingTriangle(otherPicks));
  root->addChild(inner);
  inner->addChild(testCamera());
  EventNode *asker = new EventNode;
  const SoPickedPoint *pp = nullptr;
  asker->onEvent = [&pp](SoHandleEventAction *a) { pp = a->getPickedPoint(); };
  inner->addChild(asker);
  inner->addChild(countingTriangle(picks));

  SoPath *path = new SoPath(root);
  path->ref();
  path->append(1);
  path->append(2);
  CentreEvent centre;
  SoHandleEventAction &ha = centre.action;
  ha.apply(path);
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(otherPicks, 0) << "off the path";
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->getPath()->getHead(), root);

  // A pick root inside the path: the pick follows the rest of the path.
  asker->onEvent = [&pp, inner](SoHandleEventAction *a) {
    a->setPickRoot(inner);
    pp = a->getPickedPoint();
  };
  ha.apply(path);
  EXPECT_EQ(picks, 2);
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->getPath()->getHead(), inner);
  path->unref();
  root->unref();
}

// --- the scene manager's events and actions (no GL) ----------------------

TEST_F(EventTest, ManagerHandsEventsToItsScene) {
  SoSceneManager mgr;
  SoEvent ev;
  EXPECT_FALSE(mgr.processEvent(&ev)) << "no scene";

  SearchGroup *root = new SearchGroup;
  EventNode *first = new EventNode, *second = new EventNode;
  root->addChild(first);
  root->addChild(second);
  mgr.setSceneGraph(root);
  EXPECT_FALSE(mgr.processEvent(&ev));
  EXPECT_EQ(first->events, 1);
  EXPECT_EQ(second->events, 1);

  const SoEvent *seen = nullptr;
  first->onEvent = [&seen](SoHandleEventAction *a) {
    seen = a->getEvent();
    a->setHandled();
  };
  EXPECT_TRUE(mgr.processEvent(&ev));
  EXPECT_EQ(seen, &ev);
  EXPECT_EQ(second->events, 1) << "a handled event goes no further";

  // Without an event action nothing is handled.
  mgr.setHandleEventAction(nullptr);
  EXPECT_FALSE(mgr.processEvent(&ev));
  EXPECT_EQ(first->events, 2);
}

TEST_F(EventTest, ManagerReleasesAGrabBeforeItLetsGoOfTheScene) {
  std::vector<std::string> log;
  for (int replace = 0; replace < 2; replace++) {
    log.clear();
    auto *mgr = new SoSceneManager;
    SearchGroup *root = new SearchGroup;
    EventNode *grabber = new EventNode;
    grabber->log = &log;
    grabber->label = "g";
    root->addChild(grabber);
    mgr->setSceneGraph(root);
    mgr->getHandleEventAction()->setGrabber(grabber);
    // The scene (and with it the grabber) goes away with the manager or
    // when another scene replaces it; the grab ends first.
    if (replace)
      mgr->setSceneGraph(new SearchGroup);
    else
      delete mgr;
    EXPECT_EQ(log, (std::vector<std::string>{"g setup", "g cleanup"})) << (replace ? "replaced" : "deleted");
    if (replace) {
      EXPECT_EQ(mgr->getHandleEventAction()->getGrabber(), nullptr);
      delete mgr;
    }
  }
}

TEST_F(EventTest, ManagerActionsShareTheViewportAndANullRenderActionIsIgnored) {
  // Borrowed actions outlive the manager.
  SoGLRenderAction mine(SbViewportRegion(10, 10));
  SoHandleEventAction events(SbViewportRegion(10, 10));
  SoSceneManager mgr;
  mgr.setWindowSize(SbVec2s(300, 200));
  EXPECT_EQ(mgr.getWindowSize(), SbVec2s(300, 200));
  EXPECT_EQ(mgr.getHandleEventAction()->getViewportRegion().getWindowSize(), SbVec2s(300, 200));

  SoGLRenderAction *original = mgr.getGLRenderAction();
  mgr.setGLRenderAction(nullptr);
  EXPECT_EQ(mgr.getGLRenderAction(), original);
  EXPECT_EQ(mgr.getViewportRegion().getWindowSize(), SbVec2s(300, 200));

  mgr.setGLRenderAction(&mine);
  EXPECT_EQ(mgr.getGLRenderAction(), &mine);
  EXPECT_EQ(mine.getViewportRegion().getWindowSize(), SbVec2s(300, 200)) << "takes the old region";

  mgr.setHandleEventAction(&events);
  EXPECT_EQ(events.getViewportRegion().getWindowSize(), SbVec2s(300, 200));
  mgr.setViewportRegion(SbViewportRegion(64, 32));
  EXPECT_EQ(mine.getViewportRegion().getWindowSize(), SbVec2s(64, 32));
  EXPECT_EQ(events.getViewportRegion().getWindowSize(), SbVec2s(64, 32));

  mgr.setRedrawPriority(5);
  EXPECT_EQ(mgr.getRedrawPriority(), 5u);
  mgr.setAntialiasing(TRUE, 4);
  EXPECT_EQ(mine.getNumPasses(), 4);
  EXPECT_TRUE(mine.isSmoothing());
}

// --- with the toolkit's groups, camera and event callbacks ---------------

TEST_F(SearchTest, ToolkitGroupsSearchThemselvesThenTheirChildren) {
  SoSeparator *sep = new SoSeparator;
  sep->ref();
  SoGroup *group = new SoGroup;
  sep->addChild(group);
  FnNode *leaf = new FnNode;
  group->addChild(leaf);
  SoSearchAction sa;
  sa.setInterest(SoSearchAction::INTEREST_ALL);
  sa.setType(SoGroup::getClassTypeId(), TRUE);
  sa.apply(sep);
  ASSERT_EQ(sa.getPaths().getLength(), 2);
  EXPECT_EQ(sa.getPaths()[0]->getTail(), sep) << "a separator is a group";
  EXPECT_EQ(sa.getPaths()[1]->getTail(), group);
  sa.setType(SoGroup::getClassTypeId(), FALSE);
  sa.apply(sep);
  ASSERT_EQ(sa.getPaths().getLength(), 1);
  EXPECT_EQ(sa.getPaths()[0]->getTail(), group);

  sa.reset();
  sa.setNode(leaf);
  sa.apply(sep);
  ASSERT_NE(sa.getPath(), nullptr);
  EXPECT_EQ(sa.getPath()->getFullLength(), 3);
  sep->unref();
}

TEST_F(EventTest, EventCallbacksUnderACameraShareOnePick) {
  int picks = 0;
  SoSeparator *root = new SoSeparator;
  SoOrthographicCamera *camera = new SoOrthographicCamera;
  camera->position.setValue(0, 0, 5);
  camera->height.setValue(2);
  root->addChild(camera);
  root->addChild(countingTriangle(picks));
  std::vector<const SoPickedPoint *> seen;
  auto record = [](void *data, SoEventCallback *cb) {
    static_cast<std::vector<const SoPickedPoint *> *>(data)->push_back(cb->getPickedPoint());
  };
  for (int i = 0; i < 2; i++) {
    SoEventCallback *ecb = new SoEventCallback;
    ecb->addEventCallback(SoEvent::getClassTypeId(), record, &seen);
    root->addChild(ecb);
  }
  SoSceneManager mgr;
  mgr.setWindowSize(SbVec2s(100, 100));
  mgr.setSceneGraph(root);
  SoEvent ev;
  ev.setPosition(SbVec2s(50, 50));
  mgr.processEvent(&ev);
  EXPECT_EQ(picks, 1);
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_NEAR(seen[0]->getPoint()[0], 0.0f, 1e-4f);
  EXPECT_NEAR(seen[0]->getPoint()[2], 0.0f, 1e-4f);

  // Outside the triangle's corner: nothing under the cursor.
  seen.clear();
  ev.setPosition(SbVec2s(3, 96));
  mgr.processEvent(&ev);
  EXPECT_EQ(picks, 2);
  EXPECT_EQ(seen, (std::vector<const SoPickedPoint *>{nullptr, nullptr}));
}

// --- the write action's continued writes ---------------------------------

TEST_F(SearchTest, AContinuedWriteKeepsTheCounterAndTheOutput) {
  SoOutput out;
  out.setBuffer(malloc(64), 64, realloc);
  SoWriteAction wa(&out);
  const int counter = SoBase::currentWriteCounter;
  // A write started by another: the caller set the stage.
  out.setStage(SoOutput::COUNT_REFS);
  wa.continueToApply(b);
  EXPECT_EQ(SoBase::currentWriteCounter, counter);
  out.setStage(SoOutput::WRITE);
  wa.continueToApply(b);
  EXPECT_EQ(SoBase::currentWriteCounter, counter);
  EXPECT_EQ(out.getStage(), SoOutput::WRITE) << "the stage is the outer write's";
  void *buf = nullptr;
  size_t n = 0;
  out.getBuffer(buf, n);
  std::string text(static_cast<const char *>(buf), n);
  EXPECT_NE(text.find("FnTestNode"), std::string::npos) << text;

  // A write of its own counts anew, twice over for a node it meets twice.
  a->addChild(b);
  wa.apply(a);
  EXPECT_EQ(SoBase::currentWriteCounter, counter + 1);
  out.getBuffer(buf, n);
  text.assign(static_cast<const char *>(buf), n);
  EXPECT_NE(text.find("DEF x+"), std::string::npos) << text;
  EXPECT_NE(text.find("USE x+"), std::string::npos) << text;
  free(buf);
}
