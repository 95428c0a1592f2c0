// The interaction kit and the dragger base: start-up registration, default
// geometry by resource name, grabbing through a surrogate path with
// synthesized events, the motion matrix arithmetic and child draggers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SceneText.h"
#include "SoCube.h"
#include "SoDB.h"
#include "SoDragger.h"
#include "event_scene.h"
#include "SoHandleEventAction.h"
#include "SoInteraction.h"
#include "SoInteractionKit.h"
#include "SoLocation2Event.h"
#include "SoMatrixTransform.h"
#include "SoMouseButtonEvent.h"
#include "SoOrthographicCamera.h"
#include "SoPath.h"
#include "SoSeparator.h"
#include "SoSphere.h"
#include "SoSwitch.h"

namespace {

// Checks what the draggers share through their base classes: registration, default parts,
// grabbing, matrix arithmetic and the relay from child to parent. SetUp registers the classes,
// which has to happen before a dragger is created; repeated calls add nothing. Tests of pure
// arithmetic or state use a bare dragger, while the grab tests add a scene with a cube that stands
// in for the dragger's own geometry. Callback counters record which lists ran, so a test can tell
// a grab, a motion, a release and an ignored event apart.
class DraggerTest : public ::testing::Test {
 protected:
  void SetUp() override { SoInteraction::init(); }
};

// Counts the runs of each callback list of a dragger.
struct CallbackCounts {
  int start = 0, motion = 0, finish = 0, valueChanged = 0, other = 0;
  // The lambdas capture nothing, as they must to convert to plain function pointers; the counter
  // travels as user data. It must therefore stay at its address for as long as the dragger can run
  // callbacks.
  void attach(SoDragger *d) {
    d->addStartCallback([](void *c, SoDragger *) { static_cast<CallbackCounts *>(c)->start++; }, this);
    d->addMotionCallback([](void *c, SoDragger *) { static_cast<CallbackCounts *>(c)->motion++; }, this);
    d->addFinishCallback([](void *c, SoDragger *) { static_cast<CallbackCounts *>(c)->finish++; }, this);
    d->addValueChangedCallback([](void *c, SoDragger *) { static_cast<CallbackCounts *>(c)->valueChanged++; }, this);
    d->addOtherEventCallback([](void *c, SoDragger *) { static_cast<CallbackCounts *>(c)->other++; }, this);
  }
};

// Points are row vectors here, so the offset sits in row 3 of the matrix.
SbMatrix translation(float x, float y, float z) {
  SbMatrix m;
  m.setTranslate(SbVec3f(x, y, z));
  return m;
}

TEST_F(DraggerTest, StartUpRegistersTheDraggersInTheirOrderOnce) {
  // Names are listed in registration order, base class first, without the So prefix. The loops
  // below use the positions, so a new dragger class belongs at its place in the sequence.
  const char *const names[] = {"Dragger",
                               "Scale1Dragger",
                               "Scale2Dragger",
                               "Scale2UniformDragger",
                               "ScaleUniformDragger",
                               "Translate1Dragger",
                               "Translate2Dragger",
                               "RotateSphericalDragger",
                               "RotateCylindricalDragger",
                               "RotateDiscDragger",
                               "DragPointDragger",
                               "JackDragger",
                               "HandleBoxDragger",
                               "CenterballDragger",
                               "TabPlaneDragger",
                               "TabBoxDragger",
                               "TrackballDragger",
                               "PointLightDragger",
                               "TransformBoxDragger",
                               "DirectionalLightDragger",
                               "SpotLightDragger"};
  const SoType dragger = SoType::fromName("Dragger");
  ASSERT_FALSE(dragger.isBad());
  EXPECT_EQ(dragger, SoDragger::getClassTypeId());
  EXPECT_EQ(SoType::fromName("InteractionKit"), SoInteractionKit::getClassTypeId());
  EXPECT_EQ(dragger.getParent(), SoType::fromName("InteractionKit"));
  std::vector<SoType> types;
  for (const char *name : names) {
    SoType t = SoType::fromName(name);
    ASSERT_FALSE(t.isBad()) << name;
    EXPECT_TRUE(t.isDerivedFrom(dragger)) << name;
    EXPECT_TRUE(t.isDerivedFrom(SoType::fromName("InteractionKit"))) << name;
    EXPECT_TRUE(t.isDerivedFrom(SoType::fromName("BaseKit"))) << name;
    // The base itself is in the list too, and its parent is InteractionKit.
    if (t != dragger) {
      EXPECT_EQ(t.getParent(), dragger) << name;
    }
    types.push_back(t);
  }
  // Registered in the fixed order: the data values (action method slots) climb.
  for (size_t i = 1; i < types.size(); i++) EXPECT_GT(types[i].getData(), types[i - 1].getData()) << names[i];
  // A look-up with the So prefix leads to the same type.
  EXPECT_EQ(SoType::fromName("Translate1Dragger"), SoType::fromName("SoTranslate1Dragger"));

  const int before = SoType::getNumTypes();
  // Starting up again must neither add types nor replace them. Entry 5 of the list is
  // Translate1Dragger, compared with the type found before.
  SoInteraction::init();
  SoDragger::initClasses();
  EXPECT_EQ(SoType::getNumTypes(), before);
  EXPECT_EQ(SoType::fromName("Translate1Dragger"), types[5]);
}

TEST_F(DraggerTest, DefaultPartsComeFromTheBufferThenFromTheResourceFile) {
  // A directory set in the environment of the test run could supply a file, so the first read is
  // made without one.
  unsetenv("SO_DRAGGER_DIR");
  const std::string buffer = "#VRML V1.0 ascii\nDEF probeRes Cube {}\n";
  SoInteractionKit::readDefaultParts("probeRes.tsr", buffer.data(), static_cast<int>(buffer.size()));
  SoNode *cube = SoNode::getByName("probeRes");
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->isOfType(SoCube::getClassTypeId()));

  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char dir[] = "/tmp/draggerResXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/probeRes.tsr";
  FILE *fp = fopen(file.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  fputs("#VRML V1.0 ascii\nDEF probeRes Sphere {}\n", fp);
  fclose(fp);
  setenv("SO_DRAGGER_DIR", dir, 1);
  // The same buffer is passed again, yet the name now leads to the Sphere from the file, so a
  // resource file overrides the built-in geometry.
  SoInteractionKit::readDefaultParts("probeRes.tsr", buffer.data(), static_cast<int>(buffer.size()));
  SoNode *sphere = SoNode::getByName("probeRes");
  ASSERT_NE(sphere, nullptr);
  EXPECT_TRUE(sphere->isOfType(SoSphere::getClassTypeId()));

  // A class whose resource file is absent reads its buffer and says nothing.
  ::testing::internal::CaptureStderr();
  SoInteractionKit::readDefaultParts("noSuchDragger.tsr", nullptr, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The setting belongs to the whole process and would otherwise reach later tests. The file goes
  // before the directory, since rmdir needs it empty.
  unsetenv("SO_DRAGGER_DIR");
  unlink(file.c_str());
  rmdir(dir);
}

TEST_F(DraggerTest, SetPartAsDefaultKeepsThePartUnwritten) {
  SoDragger *d = new SoDragger;
  d->ref();
  SoSeparator *geom = new SoSeparator;
  // The dragger drops its hold on this node when the part is replaced below, but the node is
  // offered again afterwards, so the test keeps its own reference.
  geom->ref();
  // The last argument restricts the change to parts still marked default. The part stays default
  // after the call, which is what keeps it out of written files.
  EXPECT_TRUE(d->setAnyPartAsDefault("geomSeparator", geom, TRUE, TRUE));
  EXPECT_EQ(d->geomSeparator.getValue(), geom);
  EXPECT_TRUE(d->geomSeparator.isDefault());
  // A part no longer default is left alone when only defaults may change.
  d->setAnyPart("geomSeparator", new SoSeparator);
  d->geomSeparator.setDefault(FALSE);
  EXPECT_FALSE(d->setAnyPartAsDefault("geomSeparator", geom, TRUE, TRUE));
  // An unknown part name fails even when the restriction to default parts is lifted.
  EXPECT_FALSE(d->setAnyPartAsDefault("noSuchPart", geom, TRUE, FALSE));
  geom->unref();
  d->unref();
}

// EventScene's root { ... D Separator { Cube {} } }, D grabbing through
// the inner separator as surrogate of "geomSeparator".
class GrabTest : public DraggerTest, public EventScene {
 protected:
  void SetUp() override {
    // This override replaces the base fixture's SetUp, so the registration has to be called
    // explicitly before the dragger is created.
    DraggerTest::SetUp();
    dragger = new SoDragger;
    root->addChild(dragger);
    // The root's children are now the camera at 0, the dragger at 1 and this separator at 2; later
    // tests rely on these indices.
    SoSeparator *inner = new SoSeparator;
    inner->addChild(new SoCube);
    root->addChild(inner);
    SoPath *surrogate = new SoPath(root);
    surrogate->ref();
    surrogate->append(inner);
    EXPECT_TRUE(dragger->setAnyPartAsPath("geomSeparator", surrogate, FALSE, FALSE));
    surrogate->unref();
    counts.attach(dragger);
    // A press is resolved by picking below this root, so it must contain both the surrogate's cube
    // and the dragger.
    action->setPickRoot(root);
  }
  void TearDown() override {
    // The surrogate path holds the root that holds the dragger.
    if (dragger != nullptr) {
      // Dragger, path and root refer to each other in a circle, so their reference counts could
      // not reach zero until the path is cleared. A test that has already released the dragger
      // sets the pointer to null to skip this step.
      dragger->setAnyPartAsPath("geomSeparator", nullptr, FALSE, FALSE);
      EXPECT_EQ(dragger->getNumSurrogatePaths(), 0);
    }
  }

  SoDragger *dragger = nullptr;
  CallbackCounts counts;
};

TEST_F(GrabTest, PressOnTheSurrogateGrabsAndADragRunsEveryListOnce) {
  EXPECT_EQ(dragger->isActive.getValue(), FALSE);
  // The default cube is 2 units wide and covers pixels 25 to 75, so the centre hits it.
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  EXPECT_EQ(action->getGrabber(), dragger);
  EXPECT_TRUE(dragger->isActive.getValue());
  EXPECT_EQ(counts.start, 1);
  // The grab recorded where the drag began, on the cube's front face.
  EXPECT_NEAR(dragger->getWorldStartingPoint()[2], 1.0f, 1e-4);
  SoPath *self = dragger->createPathToThis();
  ASSERT_NE(self, nullptr);
  // The returned path carries no reference yet; ref and the later unref let the test use it and
  // then free it.
  self->ref();
  EXPECT_EQ(self->getHead(), root);
  EXPECT_EQ(self->getTail(), dragger);
  self->unref();

  EXPECT_TRUE(move(60, 52));
  EXPECT_EQ(counts.motion, 1);
  // The move of 10 and 2 pixels is about 10.2 long, over the minimum of 8.
  EXPECT_TRUE(dragger->isAdequateConstraintMotion());
  // The release counts as handled because the dragger moved; compare the plain click in the next
  // test.
  EXPECT_TRUE(button1(SoButtonEvent::UP, 60, 52));
  EXPECT_EQ(counts.finish, 1);
  EXPECT_EQ(action->getGrabber(), nullptr);
  EXPECT_FALSE(dragger->isActive.getValue());
  EXPECT_EQ(counts.start, 1);
  EXPECT_EQ(counts.motion, 1);
}

TEST_F(GrabTest, AClickWithoutMotionLeavesTheReleaseUnhandled) {
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  // Finish still runs, but the event is left unhandled so that other nodes can respond to the
  // click.
  EXPECT_FALSE(button1(SoButtonEvent::UP, 50, 50));
  EXPECT_EQ(counts.start, 1);
  EXPECT_EQ(counts.finish, 1);
  EXPECT_EQ(counts.motion, 0);
}

TEST_F(GrabTest, APressThatPicksNothingRunsTheOtherEventCallbacks) {
  // Pixel (2, 2) lies outside the cube's range of 25 to 75.
  EXPECT_FALSE(button1(SoButtonEvent::DOWN, 2, 2));
  EXPECT_EQ(action->getGrabber(), nullptr);
  EXPECT_EQ(counts.start, 0);
  EXPECT_EQ(counts.other, 1);
  // Motion while not grabbing is another event too.
  EXPECT_FALSE(move(3, 3));
  EXPECT_EQ(counts.motion, 0);
  EXPECT_EQ(counts.other, 2);
}

TEST_F(GrabTest, TheKeptPathFollowsInsertionsAndIsDroppedWithTheDragger) {
  dragger->setTempPathToThis(action->getCurPath());  // empty: nothing kept
  SoPath *p = new SoPath(root);
  p->ref();
  p->append(dragger);
  dragger->setTempPathToThis(p);
  p->unref();
  // Inserting in front shifts the dragger from index 1 to 2 in the root. The path it kept must
  // follow, or it would lead to another node.
  root->insertChild(new SoCube, 0);
  SoPath *self = dragger->createPathToThis();
  ASSERT_NE(self, nullptr);
  self->ref();
  EXPECT_EQ(self->getIndex(1), 2);
  self->unref();
  // The root may hold the last reference, so the test takes one before removing the dragger it
  // goes on to query.
  dragger->ref();
  root->removeChild(dragger);
  EXPECT_EQ(dragger->createPathToThis(), nullptr);
  // Without a path the matrices fall back to the motion matrix alone.
  dragger->setMotionMatrix(translation(1, 2, 3));
  EXPECT_TRUE(dragger->getLocalToWorldMatrix() == translation(1, 2, 3));
  dragger->unref();  // its surrogate path, holding the root, goes with it
  dragger = nullptr;
}

TEST_F(DraggerTest, LocaterWithoutEventAnswersTheStartAndNeverCrashes) {
  SoDragger *d = new SoDragger;
  d->ref();
  // No action has been given to this dragger, so the queries must answer with defaults: no event,
  // position (0, 0), an identity start matrix and a viewport of one pixel.
  EXPECT_EQ(d->getEvent(), nullptr);
  EXPECT_EQ(d->getLocaterPosition(), SbVec2s(0, 0));
  EXPECT_FALSE(d->isAdequateConstraintMotion());
  EXPECT_TRUE(d->getStartMotionMatrix().isIdentity());
  EXPECT_EQ(d->getViewportRegion().getViewportSizePixels(), SbVec2s(1, 1));
  d->unref();
}

TEST_F(DraggerTest, MotionMatrixChangesRunValueChangedOnlyWhenItChanges) {
  SoDragger *d = new SoDragger;
  d->ref();
  CallbackCounts counts;
  counts.attach(d);
  EXPECT_TRUE(d->getMotionMatrix().isIdentity());
  // Setting an equal matrix is not a change, which keeps a callback that writes the matrix back
  // from running without end.
  d->setMotionMatrix(d->getMotionMatrix());
  EXPECT_EQ(counts.valueChanged, 0);
  d->setMotionMatrix(translation(1, 0, 0));
  EXPECT_EQ(counts.valueChanged, 1);
  EXPECT_TRUE(static_cast<SoMatrixTransform *>(d->motionMatrix.getValue())->matrix.getValue() == translation(1, 0, 0));
  // The result is the previous state. While callbacks are off the matrix can still be set, but the
  // list does not run.
  EXPECT_TRUE(d->enableValueChangedCallbacks(FALSE));
  d->setMotionMatrix(translation(2, 0, 0));
  EXPECT_EQ(counts.valueChanged, 1);
  EXPECT_FALSE(d->enableValueChangedCallbacks(TRUE));
  d->unref();
}

TEST_F(DraggerTest, AppendOperations) {
  SbMatrix s = SoDragger::appendScale(SbMatrix::identity(), SbVec3f(0, 1, 1), SbVec3f(0, 0, 0));
  // A factor of 0 is replaced by 0.001, because a matrix that flattens an axis has no inverse.
  EXPECT_FLOAT_EQ(s[0][0], 0.001f);
  EXPECT_FLOAT_EQ(s[1][1], 1.0f);
  EXPECT_FLOAT_EQ(s[2][2], 1.0f);
  s = SoDragger::appendScale(SbMatrix::identity(), SbVec3f(0.5f, 0.5f, 0.5f), SbVec3f(0, 0, 0));
  EXPECT_EQ(s[0][0], 0.5f);
  EXPECT_EQ(s[1][1], 0.5f);
  EXPECT_EQ(s[2][2], 0.5f);

  SbMatrix twice;
  twice.setScale(2.0f);
  twice[3][0] = 7;
  // The translation is applied in local space, before the existing matrix: 1 * 2 + 7 = 9. Applied
  // afterwards it would give 8.
  const SbMatrix moved = SoDragger::appendTranslation(twice, SbVec3f(1, 0, 0));
  EXPECT_FLOAT_EQ(moved[3][0], 9.0f);
  EXPECT_FLOAT_EQ(moved[3][1], 0.0f);
  EXPECT_FLOAT_EQ(moved[0][0], 2.0f);

  // A quarter turn about (1, 0, 0) takes the origin to (1, -1, 0).
  const SbMatrix r =
      SoDragger::appendRotation(SbMatrix::identity(), SbRotation(SbVec3f(0, 0, 1), 1.5707963f), SbVec3f(1, 0, 0));
  // Relative to the centre the origin is (-1, 0, 0); the quarter turn makes that (0, -1, 0), and
  // adding the centre back gives (1, -1, 0).
  SbVec3f p;
  r.multVecMatrix(SbVec3f(0, 0, 0), p);
  EXPECT_NEAR(p[0], 1.0f, 1e-5);
  EXPECT_NEAR(p[1], -1.0f, 1e-5);
}

TEST_F(DraggerTest, ConstraintMotionNeedsMinGesturePixels) {
  // The straight-line distance counts, with 8 pixels included: (5, 6) is about 7.8 long and too
  // short, while (6, 6) is about 8.5 and enough although neither part reaches 8.
  struct Case {
    short dx, dy;
    bool adequate;
  } cases[] = {{5, 6, false}, {6, 6, true}, {0, 8, true}, {200, 0, true}, {-5, -6, false}};
  SoDragger *d = new SoDragger;
  d->ref();
  SoHandleEventAction action(SbViewportRegion(400, 400));
  d->setHandleEventAction(&action);
  d->setCameraInfo(nullptr);
  SoLocation2Event ev;
  for (const Case &c : cases) {
    // Grab at (100, 100): the start locater position is recorded.
    ev.setPosition(SbVec2s(100, 100));
    action.setEvent(&ev);
    // Becoming the grabber records the start position from the action's current event, so the
    // event has to be set first.
    action.setGrabber(d);
    // The action refers to this same event object, so changing it in place is what the dragger
    // sees as the cursor's new position.
    ev.setPosition(SbVec2s(static_cast<short>(100 + c.dx), static_cast<short>(100 + c.dy)));
    EXPECT_EQ(d->isAdequateConstraintMotion() != FALSE, c.adequate) << c.dx << "," << c.dy;
    // Letting go makes the next case a new grab with its own recorded start.
    action.setGrabber(nullptr);
  }
  d->unref();
}

TEST_F(DraggerTest, RegisteredChildMotionMovesTheParent) {
  SoDragger *parent = new SoDragger;
  parent->ref();
  SoDragger *child = new SoDragger;
  child->ref();
  CallbackCounts counts;
  counts.attach(parent);
  parent->registerChildDragger(child);
  // The child's motion is applied relative to the parent's saved start, so that start must be
  // recorded before the child moves.
  parent->saveStartParameters();
  child->setMotionMatrix(translation(1, 0, 0));
  // The motion is handed over rather than copied: the child returns to identity and the parent
  // takes the offset, with one value change.
  EXPECT_TRUE(child->getMotionMatrix().isIdentity());
  EXPECT_TRUE(parent->getMotionMatrix() == translation(1, 0, 0));
  EXPECT_EQ(counts.valueChanged, 1);
  EXPECT_EQ(parent->getActiveChildDragger(), nullptr);

  // The child's start and finish are relayed to the parent.
  parent->unregisterChildDragger(child);
  // Once unregistered, the child's motion no longer reaches the parent, whose matrix and count
  // stay as they were.
  child->setMotionMatrix(translation(0, 5, 0));
  EXPECT_TRUE(parent->getMotionMatrix() == translation(1, 0, 0));
  EXPECT_EQ(counts.valueChanged, 1);
  child->unref();
  parent->unref();
}

TEST_F(DraggerTest, WritingLeavesOutTheDefaultsOfAFreshDragger) {
  SoSeparator *root = new SoSeparator;
  root->ref();
  root->addChild(new SoDragger);
  const std::string text = writeScene(root);
  EXPECT_NE(text.find("Dragger"), std::string::npos) << text;
  // The names are field names, so finding one would mean that a part or setting still at its
  // default had been written.
  for (const char *absent : {"isActive", "topSeparator", "renderCaching", "geomSeparator", "motionMatrix"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
  root->unref();
}

TEST_F(GrabTest, ASurrogateWithAnotherDraggerBelowItIsRefused) {
  // A second dragger with a cube of its own inside the surrogate's separator.
  SoDragger *inner = new SoDragger;
  SoSeparator *geom = new SoSeparator;
  geom->addChild(new SoCube);
  EXPECT_TRUE(inner->setAnyPart("geomSeparator", geom));
  // Child 2 is the separator at the end of the surrogate path. Emptying it leaves the inner
  // dragger's cube as the geometry under the cursor.
  SoSeparator *holder = static_cast<SoSeparator *>(root->getChild(2));
  holder->removeAllChildren();
  holder->addChild(inner);
  CallbackCounts innerCounts;
  innerCounts.attach(inner);
  // The pick passes through the surrogate but goes on into a nearer dragger. The outer one,
  // visited first, must leave the press to it and counts it as an other event.
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  EXPECT_EQ(action->getGrabber(), inner);
  EXPECT_EQ(counts.start, 0);
  EXPECT_EQ(counts.other, 1);
  EXPECT_EQ(innerCounts.start, 1);
  EXPECT_FALSE(button1(SoButtonEvent::UP, 50, 50));
  EXPECT_EQ(innerCounts.finish, 1);
}

TEST_F(DraggerTest, FastDecompositionTakesTheSimpleBranchWhenOnlyXAndZLean) {
  // The x and z rows are both (1, 0, 1) and the y row is a plain unit axis. The expected scales
  // are the row lengths, sqrt(2), 1 and sqrt(2), and the last row is the translation.
  SbMatrix m(1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 4, 5, 6, 1);
  SbVec3f t, s;
  SbRotation r, so;
  SoDragger::getTransformFast(m, t, r, s, so);
  EXPECT_EQ(t, SbVec3f(4, 5, 6));
  EXPECT_NEAR(s[0], std::sqrt(2.0f), 1e-6);
  EXPECT_NEAR(s[1], 1.0f, 1e-6);
  EXPECT_NEAR(s[2], std::sqrt(2.0f), 1e-6);
  // With zero tolerance the scale orientation has to be exactly the identity, not the near result
  // of a full decomposition.
  EXPECT_TRUE(so.equals(SbRotation::identity(), 0.0f));
}

TEST_F(DraggerTest, SwitchValueOnlyForPlainSwitchesAndExistingChildren) {
  SoSwitch *sw = new SoSwitch;
  sw->ref();
  sw->addChild(new SoCube);
  sw->addChild(new SoCube);
  sw->whichChild.setValue(0);
  struct Case {
    SoNode *node;
    int which;
    int expected;
  } cases[] = {{sw, 1, 1}, {sw, 2, 1}, {sw, -1, -1}, {sw, -3, -3}, {nullptr, 0, -3}};
  for (const Case &c : cases) {
    SoInteractionKit::setSwitchValue(c.node, c.which);
    EXPECT_EQ(sw->whichChild.getValue(), c.expected) << c.which;
  }
  sw->unref();
}

}  // namespace
