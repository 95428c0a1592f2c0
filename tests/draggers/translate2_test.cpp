// The plane translation dragger: free drags in its XY plane, the Shift
// axis constraint with its feedback, and the restart when Shift changes in
// mid-drag.
#include <gtest/gtest.h>

#include "dragger_checks.h"
#include "SoKeyboardEvent.h"
#include "SoSFNode.h"
#include "SoSwitch.h"
#include "SoTranslate2Dragger.h"
#include "event_scene.h"

namespace {

// Drives the plane dragger with button, motion and Shift key events and reads back its translation
// and its three feedback switches. The helpers keep the Shift flag of the stored button and motion
// events in step with the simulated key, since the events carry that state themselves. Free drags
// follow both axes, while constrained ones wait for a large enough gesture and then drop one
// component. Expected distances use 25 pixels per unit with the origin at pixel (50, 50).
class Translate2Test : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override { dragger = add<SoTranslate2Dragger>(); }
  SoSwitch *sw(const char *name) { return static_cast<SoSwitch *>(partNode(dragger, name)); }
  int which(const char *name) { return sw(name)->whichChild.getValue(); }
  SbBool shiftPress(short x, short y) {
    buttonEvent.setShiftDown(TRUE);
    moveEvent.setShiftDown(TRUE);
    return button1(SoButtonEvent::DOWN, x, y);
  }
  // Sends a Shift key event and sets the same flag on the stored button and motion events, so that
  // later calls of move and button1 agree with the key. The result tells whether the key event was
  // handled.
  SbBool shiftKey(SoButtonEvent::State state, short x, short y) {
    SoKeyboardEvent key;
    key.setKey(SoKeyboardEvent::LEFT_SHIFT);
    key.setState(state);
    key.setShiftDown(state == SoButtonEvent::DOWN);
    key.setPosition(SbVec2s(x, y));
    buttonEvent.setShiftDown(state == SoButtonEvent::DOWN);
    moveEvent.setShiftDown(state == SoButtonEvent::DOWN);
    return send(key);
  }

  SoTranslate2Dragger *dragger = nullptr;
};

TEST_F(Translate2Test, ANewDraggerShowsBothArrowsAndNoAxisLine) {
  EXPECT_EQ(SoType::fromName("Translate2Dragger"), SoTranslate2Dragger::getClassTypeId());
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(which("translatorSwitch"), 0);
  EXPECT_EQ(which("feedbackSwitch"), 0);
  // With no drag going on, neither axis line is shown; the switch's two children stand for X at
  // index 0 and Y at index 1.
  EXPECT_EQ(which("axisFeedbackSwitch"), SoSwitch::SO_SWITCH_NONE);
  EXPECT_EQ(sw("translatorSwitch")->getChild(0)->getName(), SbName("translate2Translator"));
  EXPECT_EQ(sw("axisFeedbackSwitch")->getChild(0)->getName(), SbName("translate2XAxisFeedback"));
  EXPECT_EQ(sw("axisFeedbackSwitch")->getChild(1)->getName(), SbName("translate2YAxisFeedback"));
}

TEST_F(Translate2Test, AFreeDragFollowsTheLocaterInThePlane) {
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  EXPECT_EQ(which("translatorSwitch"), 1);
  // A free drag may go along both axes, so both lines are shown.
  EXPECT_EQ(which("axisFeedbackSwitch"), SoSwitch::SO_SWITCH_ALL);
  // 25 pixels right and 10 down give (1, -0.4).
  move(75, 40);
  expectNear(dragger->translation.getValue(), SbVec3f(1, -0.4f, 0));
  move(45, 60);  // measured from the start
  expectNear(dragger->translation.getValue(), SbVec3f(-0.2f, 0.4f, 0));
  EXPECT_TRUE(button1(SoButtonEvent::UP, 45, 60));
  EXPECT_EQ(which("translatorSwitch"), 0);
  EXPECT_EQ(which("feedbackSwitch"), 0);
  EXPECT_EQ(which("axisFeedbackSwitch"), SoSwitch::SO_SWITCH_NONE);
  // The translation row of the matrix must still agree with the field after the release.
  const SbMatrix &m = dragger->getMotionMatrix();
  expectNear(SbVec3f(m[3][0], m[3][1], m[3][2]), SbVec3f(-0.2f, 0.4f, 0));
}

TEST_F(Translate2Test, ShiftWaitsForAnAdequateGestureThenKeepsToOneAxis) {
  EXPECT_TRUE(shiftPress(50, 50));
  // While the axis is undecided nothing moves, no callback runs and both axis lines stay visible.
  move(53, 50);  // 3 pixels: under the minimum gesture
  EXPECT_EQ(dragger->translation.getValue(), SbVec3f(0, 0, 0));
  EXPECT_EQ(valueChanged, 0);
  EXPECT_EQ(which("axisFeedbackSwitch"), SoSwitch::SO_SWITCH_ALL);
  move(60, 60);  // equal x and y: the tie picks Y
  expectNear(dragger->translation.getValue(), SbVec3f(0, 0.4f, 0));
  EXPECT_EQ(which("axisFeedbackSwitch"), 1);
  EXPECT_EQ(sw("axisFeedbackSwitch")->getChild(1)->getName(), SbName("translate2YAxisFeedback"));
  // The pointer is now 40 pixels off in x and 5 in y, yet Y is kept: 5/25 = 0.2, and the larger x
  // part is dropped.
  move(90, 55);  // the axis stays chosen for the rest of the drag
  expectNear(dragger->translation.getValue(), SbVec3f(0, 0.2f, 0));
  button1(SoButtonEvent::UP, 90, 55);
  EXPECT_EQ(which("axisFeedbackSwitch"), SoSwitch::SO_SWITCH_NONE);
}

TEST_F(Translate2Test, ALargerXMotionPicksTheXAxis) {
  EXPECT_TRUE(shiftPress(50, 50));
  // 12 pixels in x outweigh 5 in y, so X is chosen, giving 12/25 = 0.48 with y held at 0.
  move(62, 45);
  expectNear(dragger->translation.getValue(), SbVec3f(0.48f, 0, 0));
  EXPECT_EQ(which("axisFeedbackSwitch"), 0);
}

TEST_F(Translate2Test, ReleasingShiftKeepsThePositionAndContinuesFreely) {
  int starts = 0, finishes = 0;
  dragger->addStartCallback([](void *c, SoDragger *) { ++*static_cast<int *>(c); }, &starts);
  dragger->addFinishCallback([](void *c, SoDragger *) { ++*static_cast<int *>(c); }, &finishes);
  EXPECT_TRUE(shiftPress(50, 50));
  // 25 pixels right against 10 up selects X, and the 0.4 units of y are lost.
  move(75, 60);
  expectNear(dragger->translation.getValue(), SbVec3f(1, 0, 0));
  // The key release ends the constrained drag and starts a free one at the same pixel, hence a
  // second start and a first finish. The grab must survive this, or later motions would not reach
  // the dragger.
  EXPECT_TRUE(shiftKey(SoButtonEvent::UP, 75, 60));
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(action->getGrabber(), dragger);
  // The new drag starts at pixel (75, 60) with the box at (1, 0, 0). Moving 25 pixels up adds one
  // unit of y, and the y lost earlier does not come back.
  move(75, 85);  // free again, from the restart point
  expectNear(dragger->translation.getValue(), SbVec3f(1, 1, 0));
  // Pressing Shift again picks a new axis from the new start.
  EXPECT_TRUE(shiftKey(SoButtonEvent::DOWN, 75, 85));
  // From the restart at (75, 85) this is 10 pixels left and 1 down, so X wins: 1 - 10/25 = 0.6,
  // while y stays at 1.
  move(65, 84);
  expectNear(dragger->translation.getValue(), SbVec3f(0.6f, 1, 0));
  EXPECT_EQ(which("axisFeedbackSwitch"), 0);
}

TEST_F(Translate2Test, OtherKeysAndKeysWithoutADragChangeNothing) {
  // The helper leaves the Shift flag set on the stored events, so the press that follows begins
  // with Shift down.
  EXPECT_FALSE(shiftKey(SoButtonEvent::DOWN, 50, 50));  // no drag going on
  EXPECT_TRUE(button1(SoButtonEvent::DOWN, 50, 50));
  SoKeyboardEvent other;
  other.setKey(SoKeyboardEvent::LEFT_CONTROL);
  other.setState(SoButtonEvent::DOWN);
  // A key other than Shift is left unhandled and must not end the drag, so the dragger keeps the
  // grab.
  EXPECT_FALSE(send(other));
  EXPECT_EQ(action->getGrabber(), dragger);
}

}  // namespace
