// The drag point dragger: its translator sets and Alt, drags of its child
// translators moving the point, the feedback and limit box, connections and
// writing.
#include <gtest/gtest.h>

#include <cmath>

#include "dragger_checks.h"
#include "SoCube.h"
#include "SoDragPointDragger.h"
#include "SoKeyboardEvent.h"
#include "SoRotation.h"
#include "SoSFNode.h"
#include "SoSwitch.h"
#include "SoTranslate1Dragger.h"
#include "SoTranslation.h"
#include "event_scene.h"
#include "SceneText.h"

namespace {

// Drives a drag point dragger with synthesized mouse and keyboard events and reads the outcome
// from its translation field, motion matrix, part switches and limit box. SetUp puts a new dragger
// into the scene root, and tests that need another start state or another parent transform remove
// it and add a new one. Pixel positions map to units at 25 pixels per unit with the origin at (50,
// 50), so a move of 25 pixels is expected as a translation of 1. The limit box stepping is also
// run without events, through a subclass that reaches the protected members.
class DragPointTest : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override { add(root); }
  // Points the fixture at a new dragger, so the helpers below read the latest one. The callback
  // counts into valueChanged, which is not reset here, so counts carry over from a dragger that
  // was replaced.
  void add(SoGroup *parent) {
    dragger = new SoDragPointDragger;
    parent->addChild(dragger);
    dragger->addValueChangedCallback([](void *c, SoDragger *) { ++*static_cast<int *>(c); }, &valueChanged);
  }
  // Reads the part's field directly, so an empty part is reported as -99 and not created by the
  // look-up. The name must be a field of the dragger, since the result of getField is used
  // unchecked.
  int which(const char *name) {
    SoNode *n = static_cast<SoSFNode *>(dragger->getField(name))->getValue();
    return n != nullptr ? static_cast<SoSwitch *>(n)->whichChild.getValue() : -99;
  }
  // x, y, z, yz, xz, xy translator switches.
  std::vector<int> sets() {
    std::vector<int> v;
    for (const char *s : {"xTranslatorSwitch", "yTranslatorSwitch", "zTranslatorSwitch", "yzTranslatorSwitch",
                          "xzTranslatorSwitch", "xyTranslatorSwitch"})
      v.push_back(which(s));
    return v;
  }
  // The order is x, y, z, plane; the expected lists in the tests depend on it.
  std::vector<int> feedback() {
    std::vector<int> v;
    for (const char *s : {"xFeedbackSwitch", "yFeedbackSwitch", "zFeedbackSwitch", "planeFeedbackSwitch"})
      v.push_back(which(s));
    return v;
  }
  SoDragger *child(const char *name) {
    return static_cast<SoDragger *>(static_cast<SoSFNode *>(dragger->getField(name))->getValue());
  }
  // The position matters as much as the key, because Alt is taken or ignored depending on what
  // lies under the cursor. The result tells whether the event was handled.
  SbBool key(SoKeyboardEvent::Key k, SoButtonEvent::State state, short x, short y) {
    SoKeyboardEvent e;
    e.setKey(k);
    e.setState(state);
    e.setPosition(SbVec2s(x, y));
    return send(e);
  }
  // Child 0 of the root is the camera. Moving it along with the dragger keeps the same pixel over
  // the same spot of the dragger.
  void lookAt(float x) { static_cast<SoOrthographicCamera *>(root->getChild(0))->position.setValue(x, 0, 5); }

  SoDragPointDragger *dragger = nullptr;
};

// Same order as sets(): 0 shows a translator and -1 hides it. Each set pairs one line with the
// plane perpendicular to it, here the y line with the xz plane.
const std::vector<int> ySet = {-1, 0, -1, -1, 0, -1};
const std::vector<int> zSet = {-1, -1, 0, -1, -1, 0};
const std::vector<int> xSet = {0, -1, -1, 0, -1, -1};
const std::vector<int> noFeedback = {-1, -1, -1, -1};

TEST_F(DragPointTest, ANewDraggerShowsTheYSetAndNoFeedback) {
  EXPECT_EQ(dragger->getTypeId(), SoType::fromName("DragPointDragger"));
  EXPECT_EQ(sets(), ySet);
  EXPECT_EQ(feedback(), noFeedback);
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(dragger->getMotionMatrix(), SbMatrix::identity());
  const SbBox3f &box = dragger->getLimitBox();
  expectNear(box.getCenter(), SbVec3f(0, 0, 0));
  // Half the box's size, so a new box spans 21 units on each axis, from -10.5 to 10.5.
  expectNear(box.getMax() - box.getCenter(), SbVec3f(10.5f, 10.5f, 10.5f), 1e-3f);
  for (const char *t :
       {"xFeedbackTranslation", "yFeedbackTranslation", "zFeedbackTranslation", "planeFeedbackTranslation"}) {
    SoTranslation *n = static_cast<SoTranslation *>(static_cast<SoSFNode *>(dragger->getField(t))->getValue());
    ASSERT_NE(n, nullptr) << t;
    EXPECT_EQ(n->translation.getValue(), SbVec3f(0, 0, 0)) << t;
  }
  // The children show this dragger's resources.
  SoNode *look = static_cast<SoSFNode *>(child("yTranslator")->getField("translator"))->getValue();
  EXPECT_EQ(look->getName(), SbName("dragPointYTranslatorTranslator"));
}

TEST_F(DragPointTest, TheTranslationFieldMovesTheMatrixOnce) {
  dragger->translation = SbVec3f(1, 2, 3);
  const SbMatrix &m = dragger->getMotionMatrix();
  expectNear(SbVec3f(m[3][0], m[3][1], m[3][2]), SbVec3f(1, 2, 3));
  EXPECT_EQ(valueChanged, 1);
  // Writing an equal value must not count as a change, so the counter stays at 1.
  dragger->translation = SbVec3f(1, 2, 3);
  EXPECT_EQ(valueChanged, 1);
  // A rotation of the matrix alone leaves the field untouched.
  SbMatrix r;
  // The offset equals the field's current value and just the rotation differs, so the matrix
  // changes while the translation read from it does not.
  r.setTransform(SbVec3f(1, 2, 3), SbRotation(SbVec3f(0, 1, 0), 0.5f), SbVec3f(1, 1, 1));
  dragger->setMotionMatrix(r);
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(1, 2, 3));
}

TEST_F(DragPointTest, AltOverTheDraggerCyclesTheSets) {
  // Pixel (50, 60) is 0.4 units above the origin, on the y rod of the first set. The presses go y,
  // z, x and back to y, and either Alt key advances the cycle.
  EXPECT_TRUE(key(SoKeyboardEvent::LEFT_ALT, SoButtonEvent::DOWN, 50, 60));
  EXPECT_EQ(sets(), zSet);
  EXPECT_TRUE(key(SoKeyboardEvent::RIGHT_ALT, SoButtonEvent::DOWN, 50, 60));
  EXPECT_EQ(sets(), xSet);
  // The x set shows a rod along X and the yz square, both over the centre.
  EXPECT_TRUE(key(SoKeyboardEvent::LEFT_ALT, SoButtonEvent::DOWN, 50, 50));
  EXPECT_EQ(sets(), ySet);
  // Releasing Alt or pressing another key leaves the set alone and the event unhandled, even over
  // the dragger.
  EXPECT_FALSE(key(SoKeyboardEvent::LEFT_ALT, SoButtonEvent::UP, 50, 60));
  EXPECT_FALSE(key(SoKeyboardEvent::LEFT_CONTROL, SoButtonEvent::DOWN, 50, 60));
  EXPECT_EQ(sets(), ySet);
  // Away from the dragger, with no grabber: nothing, unhandled.
  EXPECT_FALSE(key(SoKeyboardEvent::LEFT_ALT, SoButtonEvent::DOWN, 10, 90));
  EXPECT_EQ(sets(), ySet);
}

TEST_F(DragPointTest, APlaneDragChangesOnlyXAndZ) {
  // Tilted towards the camera so that the xz plane can be dragged on.
  root->removeChild(dragger);
  SoRotation *tilt = new SoRotation;
  tilt->rotation.setValue(SbRotation(SbVec3f(1, 0, 0), 0.7853982f));
  // The rotation has to come before the dragger among the root's children to apply to it, which is
  // why the dragger is removed first and a new one added last.
  root->addChild(tilt);
  add(root);
  // Beside the tilted y rod, over the square.
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 59, 45));
  // An xz drag shows the x and z feedback and child 1 of the plane feedback switch; the y feedback
  // stays hidden.
  EXPECT_EQ(feedback(), (std::vector<int>{0, -1, 0, 1}));
  SoDragger *xz = child("xzTranslator");
  for (auto [x, y] : {std::pair<short, short>{75, 50}, {60, 70}, {30, 40}}) {
    move(x, y);
    const SbVec3f t = dragger->translation.getValue();
    EXPECT_NEAR(t[1], 0.0f, 1e-4f);  // the quarter turns are 1.57079, a hair short
    // The tilt is about X, so screen x still maps straight to local x: at pixel 75 that is (75 -
    // 59) / 25 = 0.64.
    EXPECT_NEAR(t[0], (x - 59) / 25.0f, 1e-3f);
    // The child hands its motion to the parent and returns to identity; otherwise the offset would
    // be applied twice.
    EXPECT_EQ(xz->getMotionMatrix(), SbMatrix::identity());
  }
  EXPECT_NE(dragger->translation.getValue()[2], 0.0f);
  button1(SoButtonEvent::UP, 30, 40);
  EXPECT_EQ(feedback(), noFeedback);
}

TEST_F(DragPointTest, ALineDragMovesTheFeedbackWithTheStart) {
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 60));
  EXPECT_EQ(feedback(), (std::vector<int>{-1, 0, -1, -1}));
  // From pixel 60 to 85 is 25 pixels, hence one unit along y.
  move(50, 85);
  expectNear(dragger->translation.getValue(), SbVec3f(0, 1, 0));
  button1(SoButtonEvent::UP, 50, 85);
  EXPECT_EQ(feedback(), noFeedback);
}

TEST_F(DragPointTest, AltInMidDragHandsTheDragOver) {
  ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 60));
  move(50, 70);
  expectNear(dragger->translation.getValue(), SbVec3f(0, 0.4f, 0));
  // The z line runs along the view: the new drag starts at the local
  // origin and its motions find no point, so nothing moves.
  EXPECT_TRUE(key(SoKeyboardEvent::LEFT_ALT, SoButtonEvent::DOWN, 50, 70));
  EXPECT_EQ(sets(), zSet);
  // The grab passes from the hidden y translator to the line translator of the newly shown set,
  // without a button event in between.
  EXPECT_EQ(action->getGrabber(), child("zTranslator"));
  move(60, 80);
  expectNear(dragger->translation.getValue(), SbVec3f(0, 0.4f, 0));
  EXPECT_TRUE(key(SoKeyboardEvent::LEFT_ALT, SoButtonEvent::DOWN, 60, 80));
  EXPECT_EQ(sets(), xSet);
  EXPECT_EQ(action->getGrabber(), child("xTranslator"));
  EXPECT_EQ(feedback(), (std::vector<int>{0, -1, -1, -1}));
  // The x drag began at pixel 60 when Alt was pressed, so 85 gives (85 - 60) / 25 = 1 along x. The
  // 0.4 gained along y before the switch is kept.
  move(85, 80);
  expectNear(dragger->translation.getValue(), SbVec3f(1, 0.4f, 0));
  button1(SoButtonEvent::UP, 85, 80);
  EXPECT_EQ(action->getGrabber(), nullptr);
  EXPECT_EQ(feedback(), noFeedback);
}

TEST_F(DragPointTest, TheLimitBoxJumpsByWholeHalfSteps) {
  struct Case {
    // A start closer to a face than a tenth of the width, 2.1, moves the box by 10.5. At 9.5 the
    // face at 10.5 is 1 away, so the centre goes to 10.5; at 7.5 it is 3 away and the box stays.
    float at;          // the dragger's x
    float boxCentreX;  // where the box ends
  } cases[] = {{9.5f, 10.5f}, {7.5f, 0.0f}, {50.5f, 52.5f}, {-50.5f, -52.5f}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.at);
    // Each case needs a new dragger, because the box keeps its place between drags and the
    // expected centres count from the origin.
    root->removeChild(dragger);
    add(root);
    dragger->translation = SbVec3f(c.at, 0, 0);
    lookAt(c.at);
    ASSERT_TRUE(button1(SoButtonEvent::DOWN, 50, 60));
    EXPECT_NEAR(dragger->getLimitBox().getCenter()[0], c.boxCentreX, 1e-3f);
    button1(SoButtonEvent::UP, 50, 60);
  }
}

// Reaches the limit box steps directly.
struct LimitProbe : SoDragPointDragger {
  void startAt(const SbVec3f &p) {
    localStartPoint = p;
    checkBoxLimits();
  }
  void update() { updateLimitBoxAndFeedback(); }
};

TEST(DragPointLimits, TheBoxArrivesInWholeHalfStepsWhereverTheStartIs) {
  // There is no fixture here, so the classes must be registered before a probe can be created.
  SoInteraction::init();
  LimitProbe *probe = new LimitProbe;
  probe->ref();
  // Far out a float no longer changes by a half step: the move still ends.
  for (float far : {1e12f, -3e9f}) {
    probe->startAt(SbVec3f(far, 0, 0));
    EXPECT_TRUE(std::isfinite(probe->getLimitBox().getCenter()[0])) << far;
    probe->startAt(SbVec3f(0, 0, 0));
  }
  probe->unref();
  for (float at : {40.0f + 10.5f, 1000.3f, -5000.7f, 123456.0f}) {
    SCOPED_TRACE(at);
    probe = new LimitProbe;
    probe->ref();
    probe->startAt(SbVec3f(at, 0, 0));
    const SbBox3f &box = probe->getLimitBox();
    const double c = box.getCenter()[0], h = 10.5;
    const double steps = c / h;
    EXPECT_NEAR(steps, std::round(steps), 1e-3) << c;  // whole half steps from the origin
    EXPECT_GE((c + h - at) / 21.0, 0.1 - 1e-6);
    EXPECT_GE((at - (c - h)) / 21.0, 0.1 - 1e-6);
    // No further than one step past the margin of the face it moved to.
    EXPECT_LT((at > 0 ? c + h - at : at - (c - h)) / 21.0, 0.6 + 1e-6);
    probe->unref();
  }
}

TEST(DragPointLimits, ANewFeedbackSizeResizesAndRecentresTheBox) {
  SoInteraction::init();
  LimitProbe *probe = new LimitProbe;
  probe->ref();
  // The centre steps from 0 to 10.5, where the face at 21 is 1 away and under the margin, and then
  // to 21.
  probe->startAt(SbVec3f(20, 0, 0));
  ASSERT_NEAR(probe->getLimitBox().getCenter()[0], 21.0f, 1e-3f);
  auto wideFeedback = [] {
    SoSeparator *wide = new SoSeparator;
    SoCube *cube = new SoCube;
    cube->width = 4;
    wide->addChild(cube);
    return wide;
  };
  probe->setPart("xFeedback", wideFeedback());
  probe->update();
  const SbBox3f &box = probe->getLimitBox();
  // The x half size comes from the new cube, 4 / 2 = 2, while y keeps the size of its own
  // unchanged feedback.
  EXPECT_NEAR(box.getMax()[0] - box.getCenter()[0], 2.0f, 1e-5f);
  EXPECT_NEAR(box.getMax()[1] - box.getCenter()[1], 10.5f, 1e-3f);
  // Re-centred on the local origin, then stepped by 2 up to the start point.
  EXPECT_NEAR(box.getCenter()[0], 20.0f, 1e-5f);
  // A replacement of the same size keeps the box where it is.
  probe->startAt(SbVec3f(21, 0, 0));
  const float kept = box.getCenter()[0];
  probe->setPart("xFeedback", wideFeedback());
  probe->update();
  EXPECT_EQ(box.getCenter()[0], kept);
  probe->unref();
}

TEST_F(DragPointTest, ConnectionsCanBeTurnedOffAndOn) {
  // The result is the state before the call: already on, then on until now, and later off until
  // now.
  EXPECT_TRUE(dragger->setUpConnections(TRUE, FALSE));
  EXPECT_TRUE(dragger->setUpConnections(FALSE, FALSE));
  dragger->translation = SbVec3f(1, 2, 3);
  EXPECT_EQ(dragger->getMotionMatrix(), SbMatrix::identity());
  // Reconnecting carries the field's value, changed while disconnected, into the motion matrix.
  EXPECT_FALSE(dragger->setUpConnections(TRUE, FALSE));
  const SbMatrix &m = dragger->getMotionMatrix();
  expectNear(SbVec3f(m[3][0], m[3][1], m[3][2]), SbVec3f(1, 2, 3));
}

TEST_F(DragPointTest, AMissingTranslatorIsSkippedAndAUserPartKept) {
  dragger->setUpConnections(FALSE, FALSE);
  // Connections are off while the parts change, so that turning them on meets both an empty child
  // and a child whose look is no longer the default.
  dragger->setAnyPart("xTranslator", nullptr, TRUE);
  SoSeparator *mine = new SoSeparator;
  static_cast<SoInteractionKit *>(child("yTranslator"))->setPart("translator", mine);
  EXPECT_FALSE(dragger->setUpConnections(TRUE, FALSE));
  EXPECT_EQ(static_cast<SoSFNode *>(child("yTranslator")->getField("translator"))->getValue(), mine);
}

TEST_F(DragPointTest, WritingLeavesOutTheChildrenAndReadsBack) {
  dragger->translation = SbVec3f(1, 2, 3);
  const std::string text = writeScene(dragger);
  // The search is by substring, so xTranslator also rules out xTranslatorSwitch.
  for (const char *absent : {"xTranslator", "yzTranslator", "FeedbackTranslation", "isActive"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  SoNode *back = readNode(text);
  ASSERT_NE(back, nullptr) << text;
  SoDragPointDragger *r = static_cast<SoDragPointDragger *>(back);
  ASSERT_TRUE(r->isOfType(SoDragPointDragger::getClassTypeId()));
  EXPECT_EQ(r->translation.getValue(), SbVec3f(1, 2, 3));
  back->unref();
}

}  // namespace
