// Transform manipulators: a hidden dragger kept in step with the five
// transform fields both ways, put in the place of a transform and taken
// out again, copied, and traversed in the parent's space.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "dragger_checks.h"
#include "SoCenterballManip.h"
#include "SoChildList.h"
#include "SoCube.h"
#include "SoFieldSensor.h"
#include "SoGetMatrixAction.h"
#include "SoGroup.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoInteraction.h"
#include "SoNodeKitPath.h"
#include "SoPath.h"
#include "SoSFNode.h"
#include "SoSearchAction.h"
#include "SoSeparator.h"
#include "SoSeparatorKit.h"
#include "SoSurroundScale.h"
#include "SoTabBoxDragger.h"
#include "SoTabBoxManip.h"
#include "SoTransformManip.h"

namespace {

// The debug print is switched on for this whole program before anything
// can look the variable up: it is read once.
const int debugOn = (setenv("TS_DEBUG_TRANSFORM_MANIP_FIELDS", "1", 1), 0);

// Fixture for the manipulator tests. It shares no scene between them: a test that needs the group
// with a transform and a cube builds its own Scene, so replacing nodes in one cannot affect
// another.
class TransformManipTest : public ::testing::Test {
 protected:
  // Naming debugOn here uses the constant, whose initializer has already set the environment
  // variable before main starts.
  void SetUp() override {
    (void)debugOn;
    SoInteraction::init();
  }
  // Matrices here act on row vectors, so the translation stands in the fourth row, m[3][0] to
  // m[3][2], not in the last column.
  static SbVec3f translationOf(const SbMatrix &m) { return SbVec3f(m[3][0], m[3][1], m[3][2]); }
  // Group { Transform { translation 1 2 3 } Cube {} } and the path to
  // the transform.
  struct Scene {
    // The path starts at the group and append(0) adds its first child, so path node 0 is the group
    // and node 1 the transform. Child 1 of the group is the cube.
    Scene() {
      group = new SoGroup;
      group->ref();
      transform = new SoTransform;
      transform->translation.setValue(1, 2, 3);
      group->addChild(transform);
      group->addChild(new SoCube);
      path = new SoPath(group);
      path->ref();
      path->append(0);
    }
    // Gives back the two refs taken in the constructor, which also covers a test that leaves early
    // through an ASSERT.
    ~Scene() {
      path->unref();
      group->unref();
    }
    SoGroup *group;
    // Has no ref of its own here. After a successful replaceNode the tests read the node through
    // group->getChild(0) and leave this pointer alone.
    SoTransform *transform;
    SoPath *path;
  };
};

// Counts the sensor reports of one field.
struct FieldWatch {
  // Priority 0 makes the sensor run at once inside the field change instead of waiting in the
  // delay queue, so count can be checked right after an assignment. The sensor keeps the address
  // of count, so a watch must stay where it was built and not be copied.
  explicit FieldWatch(SoField *f) : sensor([](void *c, SoSensor *) { ++*static_cast<int *>(c); }, &count) {
    sensor.setPriority(0);
    sensor.attach(f);
  }
  int count = 0;
  SoFieldSensor sensor;
};

// The manipulators built here, each with the dragger class its
// constructor makes.
struct ManipKind {
  const char *manip, *dragger;
};
// Drives the loops of the tests for creation, replacement and reading. A row added here is run
// through all three, and SCOPED_TRACE names the row that failed.
const ManipKind manipKinds[] = {
    {"CenterballManip", "CenterballDragger"},
    {"HandleBoxManip", "HandleBoxDragger"},
    {"JackManip", "JackDragger"},
    {"TabBoxManip", "TabBoxDragger"},
    {"TrackballManip", "TrackballDragger"},
    {"TransformBoxManip", "TransformBoxDragger"},
};

// Registration order shows in the number getData returns, which must rise from each name to the
// next. Registering a class earlier or later than its neighbours in this list breaks the test.
TEST_F(TransformManipTest, RegisteredUnderTheTransformInTheirOrder) {
  const SoType base = SoType::fromName("TransformManip");
  EXPECT_EQ(base, SoTransformManip::getClassTypeId());
  EXPECT_EQ(base.getParent(), SoTransform::getClassTypeId());
  const char *const order[] = {"TransformManip",        "CenterballManip", "HandleBoxManip",    "JackManip",
                               "TabBoxManip",           "TrackballManip",  "TransformBoxManip", "PointLightManip",
                               "DirectionalLightManip", "SpotLightManip"};
  // Starts at 1 because each entry is compared with the one before it.
  for (size_t i = 1; i < sizeof order / sizeof order[0]; i++)
    EXPECT_GT(SoType::fromName(order[i]).getData(), SoType::fromName(order[i - 1]).getData()) << order[i];
  // Entries 1 to 6 derive directly from TransformManip. The three light manipulators after them
  // are checked for their order only.
  for (int i = 1; i <= 6; i++) EXPECT_EQ(SoType::fromName(order[i]).getParent(), base) << order[i];
}

TEST_F(TransformManipTest, EachNewManipulatorHasOneHiddenDraggerOfItsKind) {
  for (const ManipKind &kind : manipKinds) {
    SCOPED_TRACE(kind.manip);
    SoType type = SoType::fromName(kind.manip);
    // Creating through the type lets one loop build every kind. The new node has no ref yet, so it
    // takes one before anything else could ref and release it.
    SoTransformManip *manip = static_cast<SoTransformManip *>(type.createInstance());
    ASSERT_NE(manip, nullptr);
    manip->ref();
    EXPECT_TRUE(manip->isOfType(SoTransformManip::getClassTypeId()));
    ASSERT_EQ(manip->getChildren()->getLength(), 1);
    SoDragger *dragger = manip->getDragger();
    ASSERT_NE(dragger, nullptr);
    EXPECT_EQ(dragger->getTypeId(), SoType::fromName(kind.dragger));
    EXPECT_EQ(dragger->getMotionMatrix(), SbMatrix::identity());
    SoSurroundScale *ss = static_cast<SoSurroundScale *>(dragger->getPart("surroundScale", FALSE));
    ASSERT_NE(ss, nullptr);
    // Both counts go up the path from the surroundScale node. The container is one node further up
    // than the node to reset, so a dragger built with a different depth would need other numbers.
    EXPECT_EQ(ss->numNodesUpToContainer.getValue(), 4);
    EXPECT_EQ(ss->numNodesUpToReset.getValue(), 3);

    // A search never looks into the dragger, but finds the manipulator.
    SoSeparator *root = new SoSeparator;
    root->ref();
    root->addChild(manip);
    SoSearchAction search;
    search.setType(SoDragger::getClassTypeId());
    // Asks for every match, so the empty path list below proves that no dragger at all was
    // reached, not just that the first one was missed.
    search.setInterest(SoSearchAction::INTEREST_ALL);
    search.apply(root);
    EXPECT_EQ(search.getPaths().getLength(), 0);
    // Goes back to the default settings, among them the search for the first match only, whose
    // result is read with getPath instead of getPaths.
    search.reset();
    search.setType(SoTransform::getClassTypeId());
    search.apply(root);
    EXPECT_NE(search.getPath(), nullptr);
    // Destroys the root but not the manipulator, which still has the ref taken at the top of the
    // loop.
    root->unref();
    manip->unref();
  }
  // The base class makes no dragger.
  SoTransformManip *plain = new SoTransformManip;
  // The null checks below matter to the field code too: with no dragger, a field edit has no
  // motion matrix to update and must still go through.
  plain->ref();
  EXPECT_EQ(plain->getDragger(), nullptr);
  EXPECT_EQ(plain->getChildren()->getLength(), 0);
  plain->translation = SbVec3f(1, 0, 0);  // nothing to move
  plain->unref();
}

// Makes the round trip for every kind: transform to manipulator and back to a plain transform,
// with translation and scale unchanged at each end.
TEST_F(TransformManipTest, ReplaceNodeAndReplaceManipKeepTheValues) {
  for (const ManipKind &kind : manipKinds) {
    SCOPED_TRACE(kind.manip);
    Scene s;
    s.transform->scaleFactor.setValue(2, 2, 2);
    SoTransformManip *manip = static_cast<SoTransformManip *>(SoType::fromName(kind.manip).createInstance());
    // Keeps the manipulator alive on its own until the group has it as a child.
    manip->ref();
    // The environment variable set at the top makes replaceNode print to stderr. The text is
    // captured because it is compared word for word below, so a change in its format fails this
    // test.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(manip->replaceNode(s.path));
    const std::string debug = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.group->getChild(0), manip);
    // The path is brought up to date along with the group: its tail is now the manipulator, which
    // is why the same path can be handed to replaceManip later.
    EXPECT_EQ(s.path->getNode(1), manip);
    EXPECT_EQ(manip->translation.getValue(), SbVec3f(1, 2, 3));
    EXPECT_EQ(manip->scaleFactor.getValue(), SbVec3f(2, 2, 2));
    expectNear(translationOf(manip->getDragger()->getMotionMatrix()), SbVec3f(1, 2, 3));
    // The debug print shows the values before and after the dragger moved.
    EXPECT_EQ(debug,
              "before:\ntranslation = 1.000000 2.000000 3.000000\nscale = 2.000000 2.000000 2.000000\n"
              "center = 0.000000 0.000000 0.000000\n"
              "after:\ntranslation = 1.000000 2.000000 3.000000\nscale = 2.000000 2.000000 2.000000\n"
              "center = 0.000000 0.000000 0.000000\n");
    manip->unref();  // the group holds it

    // Read from the group and not from manip, since the ref this test held has just been given
    // back.
    SoTransformManip *inGroup = static_cast<SoTransformManip *>(s.group->getChild(0));
    testing::internal::CaptureStderr();
    // With a null second argument a new SoTransform takes the manipulator's place, as the type
    // check below shows, and receives its field values.
    EXPECT_TRUE(inGroup->replaceManip(s.path, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // a plain transform prints nothing
    SoNode *back = s.group->getChild(0);
    ASSERT_EQ(back->getTypeId(), SoTransform::getClassTypeId());
    EXPECT_EQ(static_cast<SoTransform *>(back)->translation.getValue(), SbVec3f(1, 2, 3));
    EXPECT_EQ(static_cast<SoTransform *>(back)->scaleFactor.getValue(), SbVec3f(2, 2, 2));
  }
}

TEST_F(TransformManipTest, InAGroupTheDraggerSurroundsWhatFollows) {
  // Group { Transform { } Cube { width 4 } }: the tab box is sized to the
  // cube's box at once by replaceNode.
  Scene s;
  s.transform->translation.setValue(0, 0, 0);
  // Only the width changes. Height and depth keep their default of 2, so the cube's box reaches
  // from (-2, -1, -1) to (2, 1, 1).
  static_cast<SoCube *>(s.group->getChild(1))->width = 4;
  SoTabBoxManip *manip = new SoTabBoxManip;
  manip->ref();
  // Captured only to keep the debug print out of the test output; the text is not looked at.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(manip->replaceNode(s.path));
  testing::internal::GetCapturedStderr();
  SoSurroundScale *ss = static_cast<SoSurroundScale *>(manip->getDragger()->getPart("surroundScale", FALSE));
  ASSERT_NE(ss, nullptr);
  // The scale is half the box size on each axis: 4/2, 2/2 and 2/2 give (2, 1, 1). The cube is
  // centred on the origin, so the translation is zero.
  expectNear(ss->getCachedScale(), SbVec3f(2, 1, 1), 1e-3f);
  expectNear(ss->getCachedTranslation(), SbVec3f(0, 0, 0), 1e-3f);
  manip->unref();
}

TEST_F(TransformManipTest, ReplaceNodeRefusesPathsItCannotUse) {
  Scene s;
  SoTabBoxManip *manip = new SoTabBoxManip;
  manip->ref();
  testing::internal::CaptureStderr();
  // Ending at the cube.
  SoPath *toCube = new SoPath(s.group);
  toCube->ref();
  // Child 1 is the cube, which is not a transform and so cannot be replaced.
  toCube->append(1);
  EXPECT_FALSE(manip->replaceNode(toCube));
  toCube->unref();
  // A transform alone, with no parent.
  SoPath *alone = new SoPath(s.transform);
  alone->ref();
  EXPECT_FALSE(manip->replaceNode(alone));
  alone->unref();
  // Empty.
  SoPath *empty = new SoPath;
  empty->ref();
  EXPECT_FALSE(manip->replaceNode(empty));
  EXPECT_FALSE(manip->replaceManip(empty, nullptr));
  empty->unref();
  // replaceManip on a path whose tail is another node.
  EXPECT_FALSE(manip->replaceManip(s.path, nullptr));
  testing::internal::GetCapturedStderr();
  // A refused call must leave both sides alone: the transform is still in the group, and its
  // translation (1, 2, 3) has not been copied into the manipulator.
  EXPECT_EQ(s.group->getChild(0), s.transform);
  EXPECT_EQ(manip->translation.getValue(), SbVec3f(0, 0, 0));
  manip->unref();
}

TEST_F(TransformManipTest, InsideANodeKitThePartIsReplaced) {
  SoSeparatorKit *kit = new SoSeparatorKit;
  kit->ref();
  // TRUE makes the part if the kit has none yet, so there is a transform to give a value to before
  // it is replaced.
  SoTransform *xf = static_cast<SoTransform *>(kit->getPart("transform", TRUE));
  ASSERT_NE(xf, nullptr);
  xf->translation.setValue(0, 5, 0);
  SoNodeKitPath *path = kit->createPathToPart("transform", TRUE);
  ASSERT_NE(path, nullptr);
  path->ref();
  SoTabBoxManip *manip = new SoTabBoxManip;
  manip->ref();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(manip->replaceNode(path));
  // The kit itself must know the new part. Swapping only the child node would leave getPart
  // returning the old transform.
  EXPECT_EQ(kit->getPart("transform", FALSE), manip);
  EXPECT_EQ(manip->translation.getValue(), SbVec3f(0, 5, 0));
  path->unref();
  // A new path is made so that it ends at the manipulator now serving as the part. FALSE is
  // enough, because the part exists.
  path = kit->createPathToPart("transform", FALSE);
  path->ref();
  EXPECT_TRUE(manip->replaceManip(path, nullptr));
  testing::internal::GetCapturedStderr();
  SoNode *back = kit->getPart("transform", FALSE);
  ASSERT_EQ(back->getTypeId(), SoTransform::getClassTypeId());
  EXPECT_EQ(static_cast<SoTransform *>(back)->translation.getValue(), SbVec3f(0, 5, 0));
  path->unref();
  manip->unref();
  kit->unref();
}

TEST_F(TransformManipTest, FieldEditsMoveTheDraggerWithOneValueChange) {
  SoTabBoxManip *manip = new SoTabBoxManip;
  manip->ref();
  SoDragger *dragger = manip->getDragger();
  int changes = 0;
  // Counts the dragger's reports through a plain int, which must outlive the dragger's use of the
  // callback.
  dragger->addValueChangedCallback([](void *c, SoDragger *) { ++*static_cast<int *>(c); }, &changes);
  FieldWatch rotation(&manip->rotation), translation(&manip->translation);
  manip->translation = SbVec3f(0, 0, 2);
  // One field edit gives one dragger report. That report leads back to the manipulator's fields,
  // and the next checks show the loop ends there: translation has reported only the edit itself,
  // and rotation nothing.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(translation.count, 1);  // the write-back sent nothing
  EXPECT_EQ(rotation.count, 0);
  expectNear(translationOf(dragger->getMotionMatrix()), SbVec3f(0, 0, 2));
  // The dragger's own field follows too.
  expectNear(static_cast<SoTabBoxDragger *>(dragger)->translation.getValue(), SbVec3f(0, 0, 2));

  // Someone else holds back the dragger's callbacks: it still moves, and
  // no callback runs.
  dragger->enableValueChangedCallbacks(FALSE);
  // The count stays at 1 while the matrix moves to 4, so the manipulator must not turn the
  // callbacks on again when it finds them off.
  manip->translation = SbVec3f(0, 0, 4);
  EXPECT_EQ(changes, 1);
  expectNear(translationOf(dragger->getMotionMatrix()), SbVec3f(0, 0, 4));
  dragger->enableValueChangedCallbacks(TRUE);

  // A non-trivial rotation: the centre then matters.
  manip->rotation = SbRotation(SbVec3f(0, 0, 1), 1.0f);
  const SbMatrix before = dragger->getMotionMatrix();
  // With no rotation and unit scale a centre cancels out. With 1 radian about Z, turning about (1,
  // 0, 0) adds (1 - cos 1, -sin 1, 0), about (0.46, -0.84, 0), to the translation, so the matrix
  // has to change.
  manip->center = SbVec3f(1, 0, 0);
  EXPECT_NE(dragger->getMotionMatrix(), before);
  manip->unref();
}

TEST_F(TransformManipTest, DraggerMotionWritesOnlyTheFieldsThatMove) {
  SoTabBoxManip *manip = new SoTabBoxManip;
  manip->ref();
  FieldWatch rotation(&manip->rotation), translation(&manip->translation), scale(&manip->scaleFactor),
      center(&manip->center), orientation(&manip->scaleOrientation);
  SbMatrix m;
  m.setTranslate(SbVec3f(3, 0, -1));
  manip->getDragger()->setMotionMatrix(m);
  EXPECT_EQ(manip->translation.getValue(), SbVec3f(3, 0, -1));
  EXPECT_EQ(translation.count, 1);
  // Counts never go below zero, so a sum of 0 means that none of the four fields reported.
  EXPECT_EQ(rotation.count + scale.count + center.count + orientation.count, 0);
  manip->unref();
}

TEST_F(TransformManipTest, ANewDraggerTakesTheFieldsBeforeReportingToTheManipulator) {
  SoTransformManip *manip = new SoTransformManip;
  manip->ref();
  manip->translation = SbVec3f(2, 0, 0);
  // Takes no ref here. The manipulator becomes the holder in setDragger, so this pointer is not
  // used after the dragger is dropped at the end.
  SoTabBoxDragger *dragger = new SoTabBoxDragger;
  SbMatrix elsewhere;
  elsewhere.setTranslate(SbVec3f(0, 7, 0));
  // Gives the dragger a position that disagrees with the field, to show which side wins: the
  // dragger goes from (0, 7, 0) to (2, 0, 0), and the field stays.
  dragger->setMotionMatrix(elsewhere);
  manip->setDragger(dragger);
  EXPECT_EQ(manip->translation.getValue(), SbVec3f(2, 0, 0));
  expectNear(translationOf(dragger->getMotionMatrix()), SbVec3f(2, 0, 0));
  // The same dragger again stays alive and attached once.
  manip->setDragger(dragger);
  ASSERT_EQ(manip->getDragger(), dragger);
  EXPECT_EQ(manip->getChildren()->getLength(), 1);
  FieldWatch translation(&manip->translation);
  SbMatrix m;
  m.setTranslate(SbVec3f(5, 0, 0));
  dragger->setMotionMatrix(m);
  // After being set twice, the dragger still causes a single field report for one motion.
  EXPECT_EQ(translation.count, 1);
  EXPECT_EQ(manip->translation.getValue(), SbVec3f(5, 0, 0));
  // NULL drops it.
  manip->setDragger(nullptr);
  EXPECT_EQ(manip->getDragger(), nullptr);
  EXPECT_EQ(manip->getChildren()->getLength(), 0);
  manip->unref();
}

TEST_F(TransformManipTest, ACopyHasACopyOfTheDragger) {
  SoTabBoxManip *manip = new SoTabBoxManip;
  manip->ref();
  manip->translation = SbVec3f(1, 1, 0);
  SoTabBoxManip *twin = static_cast<SoTabBoxManip *>(manip->copy());
  // copy returns a node without a ref, so the twin needs its own ref and is released separately
  // from the original.
  twin->ref();
  EXPECT_EQ(twin->getTypeId(), SoTabBoxManip::getClassTypeId());
  EXPECT_EQ(twin->translation.getValue(), SbVec3f(1, 1, 0));
  ASSERT_NE(twin->getDragger(), nullptr);
  EXPECT_NE(twin->getDragger(), manip->getDragger());
  // A new TabBoxManip starts with a dragger of its own, so the copied one must take that place and
  // not be added as a second child.
  EXPECT_EQ(twin->getChildren()->getLength(), 1);
  expectNear(translationOf(twin->getDragger()->getMotionMatrix()), SbVec3f(1, 1, 0));
  twin->unref();
  // Without a dragger, the copy has none either.
  manip->setDragger(nullptr);
  // The copy must not end up with the dragger that construction normally gives this class.
  twin = static_cast<SoTabBoxManip *>(manip->copy());
  twin->ref();
  EXPECT_EQ(twin->getDragger(), nullptr);
  twin->unref();
  manip->unref();
}

TEST_F(TransformManipTest, TheDraggerIsInTheParentsSpace) {
  SoSeparator *root = new SoSeparator;
  root->ref();
  SoTabBoxManip *manip = new SoTabBoxManip;
  manip->translation = SbVec3f(0, 3, 0);
  root->addChild(manip);
  // Along a path that ends at the manipulator its transformation counts.
  SoPath *toManip = new SoPath(root);
  toManip->ref();
  toManip->append(0);
  SoGetMatrixAction ma(SbViewportRegion(100, 100));
  ma.apply(toManip);
  expectNear(translationOf(ma.getMatrix()), SbVec3f(0, 3, 0));
  // Into the dragger it does not; the dragger's own motion does.
  SoPath *intoDragger = new SoPath(root);
  intoDragger->ref();
  intoDragger->append(manip);
  // The path goes on from the manipulator to its hidden child, so the manipulator is now in the
  // middle of the path and not its tail.
  intoDragger->append(manip->getDragger());
  ma.apply(intoDragger);
  // The dragger's motion matrix already carries (0, 3, 0). Were the manipulator's own translation
  // applied on the way in as well, the dragger would be drawn at 6 instead of 3.
  expectNear(translationOf(ma.getMatrix()), SbVec3f(0, 0, 0));
  intoDragger->unref();
  toManip->unref();
  root->unref();
}

TEST_F(TransformManipTest, ReadFromAFileAManipulatorHasAFreshDraggerAtItsValues) {
  for (const ManipKind &kind : manipKinds) {
    SCOPED_TRACE(kind.manip);
    const std::string text =
        std::string("#VRML V1.0 ascii\nSeparator { ") + kind.manip + " { translation 1 2 3 } Cube { } }\n";
    SoInput in;
    // The input reads from the memory of text, which therefore has to stay unchanged until readAll
    // returns.
    in.setBuffer(text.data(), text.size());
    SoSeparator *read = SoDB::readAll(&in);
    ASSERT_NE(read, nullptr);
    read->ref();
    // The file's one separator is what is read.
    ASSERT_EQ(read->getChild(0)->getTypeId(), SoType::fromName(kind.manip));
    SoTransformManip *manip = static_cast<SoTransformManip *>(read->getChild(0));
    ASSERT_NE(manip->getDragger(), nullptr);
    // The file names no dragger, so this one comes from the manipulator itself, and the values
    // read have to be passed on to it.
    expectNear(translationOf(manip->getDragger()->getMotionMatrix()), SbVec3f(1, 2, 3));
    read->unref();
  }
}

TEST_F(TransformManipTest, TheCenterballManipulatorFollowsTheDraggersCentre) {
  SoCenterballManip *manip = new SoCenterballManip;
  manip->ref();
  SoDragger *dragger = manip->getDragger();
  // Looked up by name, since SoDragger has no such member at this type. The null check below
  // guards the uses that follow.
  SoSFVec3f *draggerCenter = static_cast<SoSFVec3f *>(dragger->getField("center"));
  ASSERT_NE(draggerCenter, nullptr);
  // The manipulator's centre reaches the dragger's own field.
  manip->center = SbVec3f(1, 0, 0);
  EXPECT_EQ(draggerCenter->getValue(), SbVec3f(1, 0, 0));
  // A dragger report after its centre moved gives the manipulator that
  // centre, the motion taken apart about it; the scale orientation is
  // written before the centre.
  std::vector<std::string> order;
  // Logs names into one shared list, because separate counters could not show which field was
  // written first.
  struct Watch {
    SoFieldSensor sensor;
    // The sensor is declared before data and so gets its address before data is built. That works
    // because nothing can fire until attach in the body, when both members are complete.
    Watch(std::vector<std::string> *log, const char *name, SoField *f)
        : sensor(
              [](void *d, SoSensor *s) {
                auto *p = static_cast<std::pair<std::vector<std::string> *, std::string> *>(d);
                (void)s;
                p->first->push_back(p->second);
              },
              &data),
          data(log, name) {
      sensor.setPriority(0);
      sensor.attach(f);
    }
    std::pair<std::vector<std::string> *, std::string> data;
  };
  // Attached only after the centre edit above, so that edit is not in the log.
  Watch c(&order, "center", &manip->center), o(&order, "scaleOrientation", &manip->scaleOrientation);
  // One report for both changes, as at the end of a drag step.
  dragger->enableValueChangedCallbacks(FALSE);
  draggerCenter->setValue(SbVec3f(0, 2, 0));
  SbMatrix m;
  // The arguments are translation, rotation, scale, scale orientation and centre. The uneven scale
  // (1, 2, 1) along tilted axes makes the scale orientation matter; with an even scale it would
  // have no effect on the matrix.
  m.setTransform(SbVec3f(0, 0, 0), SbRotation(SbVec3f(0, 0, 1), 0.5f), SbVec3f(1, 2, 1),
                 SbRotation(SbVec3f(1, 0, 0), 0.3f), SbVec3f(0, 2, 0));
  dragger->setMotionMatrix(m);
  dragger->enableValueChangedCallbacks(TRUE);
  // Sends by hand the one report for the two changes made while callbacks were off.
  dragger->valueChanged();
  EXPECT_EQ(manip->center.getValue(), SbVec3f(0, 2, 0));
  // Exactly two entries means each of the two fields was written once.
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "scaleOrientation");
  EXPECT_EQ(order[1], "center");
  manip->unref();
}

}  // namespace
