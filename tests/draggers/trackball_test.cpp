// The trackball dragger: its looks, rotation and scaleFactor kept in step
// with the motion matrix, ball and stripe rotations, the Alt scale, the
// Shift-placed user axis, restarts on modifier keys and the spin after a
// flicked release, driven by synthesized events.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>

#include "dragger_checks.h"
#include "SbRotation.h"
#include "SoDB.h"
#include "SoKeyboardEvent.h"
#include "SoRotation.h"
#include "SoSFNode.h"
#include "SoSensorManager.h"
#include "SoSwitch.h"
#include "SoTrackballDragger.h"
#include "SceneText.h"
#include "event_scene.h"

namespace {

SbVec3f axisOf(const SbRotation &r) {
  SbVec3f axis;
  float angle;
  r.getValue(axis, angle);
  if (angle < 0) axis.negate();
  return axis;
}

float angleOf(const SbRotation &r) {
  SbVec3f axis;
  float angle;
  r.getValue(axis, angle);
  return std::fabs(angle);
}

// EventScene's root { ... TrackballDragger }: 25 pixels per unit, the
// origin at (50, 50). The anti-squish part makes the ball sqrt(3) units
// wide in world space; (60, 60) lies on the ball, clear of the stripes.
class TrackballTest : public ::testing::Test, public EventScene {
 protected:
  void SetUp() override {
    dragger = new SoTrackballDragger;
    dragger->ref();
    root->addChild(dragger);
    counts.attach(dragger);
  }
  void TearDown() override { dragger->unref(); }

  SbBool press(short x, short y, double t, SbBool alt = FALSE, SbBool shift = FALSE) {
    buttonEvent.setAltDown(alt);
    buttonEvent.setShiftDown(shift);
    buttonEvent.setTime(SbTime(t));
    return button1(SoButtonEvent::DOWN, x, y);
  }
  SbBool moveAt(short x, short y, double t) {
    moveEvent.setTime(SbTime(t));
    return move(x, y);
  }
  SbBool release(short x, short y, double t) {
    buttonEvent.setTime(SbTime(t));
    return button1(SoButtonEvent::UP, x, y);
  }
  // A ball drag to the right in four steps, 10 ms apart, released
  // releaseDelay seconds after the last step.
  void flick(double releaseDelay) {
    press(60, 60, 100.0);
    for (int i = 1; i <= 4; i++) moveAt(static_cast<short>(60 + 4 * i), 60, 100.0 + 0.01 * i);
    release(76, 60, 100.04 + releaseDelay);
  }
  // Runs the timer queue once the first pending timer is due (at once when
  // none is pending). The clock is polled a millisecond apart: the due time
  // itself is what is waited for, within a minute.
  void waitAndProcessTimers() {
    SbTime due;
    if (SoDB::getSensorManager()->isTimerSensorPending(due)) {
      const SbTime end = SbTime::getTimeOfDay() + SbTime(60.0);
      for (SbTime now = SbTime::getTimeOfDay(); now < due && now < end; now = SbTime::getTimeOfDay())
        usleep(1000);  // poll: the clock against the due time, under a deadline
    }
    SoDB::getSensorManager()->processTimerQueue();
  }

  DraggerLog counts;
  SoTrackballDragger *dragger = nullptr;
};

TEST_F(TrackballTest, ANewDraggerShowsItsStripesAndHidesTheUserAxis) {
  EXPECT_EQ(SoType::fromName("TrackballDragger"), SoTrackballDragger::getClassTypeId());
  EXPECT_TRUE(SoTrackballDragger::getClassTypeId().isDerivedFrom(SoDragger::getClassTypeId()));
  EXPECT_TRUE(dragger->rotation.getValue().equals(SbRotation::identity(), 0.0f));
  EXPECT_EQ(dragger->scaleFactor.getValue(), SbVec3f(1, 1, 1));
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::IDLE);
  for (const char *sw : {"rotatorSwitch", "XRotatorSwitch", "YRotatorSwitch", "ZRotatorSwitch"})
    EXPECT_EQ(whichChild(dragger, sw), 0) << sw;
  EXPECT_EQ(whichChild(dragger, "userAxisSwitch"), -1);
  EXPECT_EQ(whichChild(dragger, "userRotatorSwitch"), -1);
  EXPECT_EQ(dragger->getPart("XRotator", FALSE)->getName(), SbName("trackballXRotator"));
  EXPECT_EQ(dragger->getPart("userRotatorActive", FALSE)->getName(), SbName("trackballUserRotatorActive"));
  EXPECT_EQ(dragger->getUserAxisDirection(), SbVec3f(0, 1, 0));
}

TEST_F(TrackballTest, FieldsAndMotionMatrixFollowEachOther) {
  const SbRotation r(SbVec3f(0, 0, 1), 0.5f);
  dragger->rotation = r;
  SbMatrix expected;
  expected.setRotate(r);
  EXPECT_TRUE(dragger->getMotionMatrix().equals(expected, 1e-6f));
  EXPECT_EQ(counts.valueChanged, 1);
  dragger->scaleFactor = SbVec3f(2, 2, 2);
  EXPECT_NEAR(dragger->getMotionMatrix()[0][0], 2 * std::cos(0.5f), 1e-5);
  // A translation in the matrix reaches neither field.
  SbMatrix m;
  m.setTranslate(SbVec3f(3, 0, 0));
  dragger->setMotionMatrix(m);
  EXPECT_TRUE(dragger->rotation.getValue().equals(SbRotation::identity(), 1e-6f));
  EXPECT_EQ(dragger->scaleFactor.getValue(), SbVec3f(1, 1, 1));
  EXPECT_EQ(dragger->getMotionMatrix()[3][0], 3.0f);
}

TEST_F(TrackballTest, AFlickedBallDragKeepsSpinningAboutTheSameAxis) {
  flick(0.0);
  EXPECT_EQ(counts.log, "sf");
  ASSERT_EQ(dragger->getDragMode(), SoTrackballDragger::SPIN);
  SbRotation last = dragger->rotation.getValue();
  EXPECT_GT(angleOf(last), 0.1f);
  // Turned mostly about +Y (the press lies a little above the equator).
  EXPECT_TRUE(axisOf(last).equals(SbVec3f(0, 1, 0), 0.1f)) << axisOf(last)[0];
  // Every spin frame turns further about one axis, that of the drag.
  SbVec3f frameAxis;
  for (int frame = 0; frame < 3; frame++) {
    waitAndProcessTimers();
    const SbRotation now = dragger->rotation.getValue();
    const SbRotation step = now * last.inverse();
    EXPECT_GT(angleOf(step), 0.01f) << frame;
    EXPECT_TRUE(axisOf(step).equals(axisOf(last), 0.05f)) << frame;
    if (frame > 0) {
      EXPECT_TRUE(axisOf(step).equals(frameAxis, 1e-3f)) << frame;
    }
    frameAxis = axisOf(step);
    last = now;
  }
  EXPECT_EQ(dragger->renderCaching.getValue(), SoInteractionKit::OFF);
  // A press on the spinning ball stops it and takes the release.
  press(60, 60, 200.0);
  EXPECT_TRUE(release(60, 60, 200.5));
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::IDLE);
  SbTime due;
  EXPECT_FALSE(SoDB::getSensorManager()->isTimerSensorPending(due));
}

TEST_F(TrackballTest, AReleaseAfterAPauseDoesNotSpin) {
  flick(0.001);
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::IDLE);
  const SbMatrix before = dragger->getMotionMatrix();
  waitAndProcessTimers();
  EXPECT_TRUE(dragger->getMotionMatrix() == before);
}

TEST_F(TrackballTest, DestroyingASpinningDraggerStopsItsTimer) {
  flick(0.0);
  ASSERT_EQ(dragger->getDragMode(), SoTrackballDragger::SPIN);
  SbTime due;
  EXPECT_TRUE(SoDB::getSensorManager()->isTimerSensorPending(due));
  root->removeChild(dragger);
  // The action's last pick holds a path to the dragger.
  delete action;
  action = new SoHandleEventAction(SbViewportRegion(100, 100));
  dragger->unref();
  dragger = new SoTrackballDragger;
  dragger->ref();
  EXPECT_FALSE(SoDB::getSensorManager()->isTimerSensorPending(due));
  waitAndProcessTimers();  // nothing left to run
}

TEST_F(TrackballTest, SamplesThatSpanNoTimeStopTheSpinAtOnce) {
  press(60, 60, 5.0);
  for (int i = 1; i <= 3; i++) moveAt(static_cast<short>(60 + 4 * i), 60, 5.0);
  release(72, 60, 5.0);
  ASSERT_EQ(dragger->getDragMode(), SoTrackballDragger::SPIN);
  const SbMatrix before = dragger->getMotionMatrix();
  waitAndProcessTimers();
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::IDLE);
  EXPECT_EQ(dragger->renderCaching.getValue(), SoInteractionKit::AUTO);
  EXPECT_TRUE(dragger->getMotionMatrix() == before);
  SbTime due;
  EXPECT_FALSE(SoDB::getSensorManager()->isTimerSensorPending(due));
}

TEST_F(TrackballTest, TurningAnimationOffStopsASpin) {
  flick(0.0);
  ASSERT_EQ(dragger->getDragMode(), SoTrackballDragger::SPIN);
  dragger->setAnimationEnabled(FALSE);
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::IDLE);
  EXPECT_EQ(dragger->renderCaching.getValue(), SoInteractionKit::AUTO);
  flick(0.0);
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::IDLE);
}

TEST_F(TrackballTest, AltDragsScaleFromTheDragStart) {
  struct Case {
    short x, y;
    float scale;
  } cases[] = {
      {70, 70, 2.0f},    // twice as far from the centre
      {50, 50, 1.0f},    // at the centre: no division
      {40, 40, 0.001f},  // across the centre: the smallest scale
      {65, 65, 1.5f},
  };
  press(60, 60, 1.0, TRUE);
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::UNIFORM_SCALE);
  for (const Case &c : cases) {
    moveAt(c.x, c.y, 1.1);
    const SbVec3f s = dragger->scaleFactor.getValue();
    for (int i = 0; i < 3; i++) EXPECT_NEAR(s[i], c.scale, 1e-4f) << c.x << " axis " << i;
  }
  release(65, 65, 1.1);
  // A scale never spins.
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::IDLE);
}

TEST_F(TrackballTest, AStripeDragTurnsOnlyAboutItsAxis) {
  // (70, 50) lies on the front of the Y stripe.
  press(70, 50, 1.0);
  ASSERT_EQ(dragger->getDragMode(), SoTrackballDragger::Y_STRIPE_ROTATE);
  EXPECT_EQ(whichChild(dragger, "YRotatorSwitch"), 1);
  EXPECT_EQ(whichChild(dragger, "XRotatorSwitch"), 0);
  EXPECT_EQ(whichChild(dragger, "rotatorSwitch"), 0);
  moveAt(76, 40, 1.1);
  const SbRotation r = dragger->rotation.getValue();
  EXPECT_GT(angleOf(r), 0.05f);
  EXPECT_TRUE(axisOf(r).equals(SbVec3f(0, 1, 0), 1e-4f) || axisOf(r).equals(SbVec3f(0, -1, 0), 1e-4f));
  release(76, 40, 1.5);
  EXPECT_EQ(whichChild(dragger, "YRotatorSwitch"), 0);
}

TEST_F(TrackballTest, ShiftPlacesTheUserAxisWithoutMovingTheDragger) {
  press(60, 60, 1.0, FALSE, TRUE);
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::USER_AXIS_PLACE);
  const SbVec3f dir = dragger->getUserAxisDirection();
  EXPECT_NEAR(dir.length(), 1.0f, 1e-5f);
  EXPECT_NEAR(dir[0], dir[1], 1e-5f);
  EXPECT_GT(dir[2], 0.5f);
  EXPECT_EQ(whichChild(dragger, "userAxisSwitch"), 1);
  EXPECT_EQ(whichChild(dragger, "userRotatorSwitch"), 1);
  SbVec3f turned;
  SoRotation *userRot = static_cast<SoRotation *>(dragger->getAnyPart("userAxisRotation", FALSE));
  userRot->rotation.getValue().multVec(SbVec3f(0, 1, 0), turned);
  EXPECT_TRUE(turned.equals(dir, 1e-5f));
  moveAt(64, 56, 1.1);
  EXPECT_FALSE(dragger->getUserAxisDirection().equals(dir, 1e-3f));
  release(64, 56, 1.1);
  EXPECT_EQ(whichChild(dragger, "userAxisSwitch"), 0);
  EXPECT_TRUE(dragger->getMotionMatrix() == SbMatrix::identity());
  EXPECT_EQ(counts.valueChanged, 0);
  // A direction near a principal axis hides the user parts again.
  press(50, 51, 2.0, FALSE, TRUE);
  EXPECT_EQ(whichChild(dragger, "userAxisSwitch"), -1);
  release(50, 51, 2.0);
}

TEST_F(TrackballTest, PlacingTheUserAxisMakesAMissingRotationPartAgain) {
  ASSERT_TRUE(dragger->setAnyPart("userAxisRotation", nullptr));
  press(60, 60, 1.0, FALSE, TRUE);
  SoRotation *r = static_cast<SoRotation *>(dragger->getAnyPart("userAxisRotation", FALSE));
  ASSERT_NE(r, nullptr);
  SbVec3f turned;
  r->rotation.getValue().multVec(SbVec3f(0, 1, 0), turned);
  EXPECT_TRUE(turned.equals(dragger->getUserAxisDirection(), 1e-5f));
  release(60, 60, 1.0);
}

TEST_F(TrackballTest, ModifierKeysRestartTheDragInTheirMode) {
  press(70, 50, 1.0);
  ASSERT_EQ(dragger->getDragMode(), SoTrackballDragger::Y_STRIPE_ROTATE);
  moveAt(72, 46, 1.1);
  counts.log.clear();
  // Control does nothing and is left unhandled.
  EXPECT_FALSE(key(SoKeyboardEvent::LEFT_CONTROL, SoButtonEvent::DOWN, FALSE, FALSE, 72, 46));
  EXPECT_EQ(counts.log, "");
  EXPECT_TRUE(key(SoKeyboardEvent::LEFT_SHIFT, SoButtonEvent::DOWN, TRUE, FALSE, 72, 46));
  EXPECT_EQ(counts.log, "fs");
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::USER_AXIS_PLACE);
  // Without the pick path the drag goes on as a ball rotation.
  EXPECT_TRUE(key(SoKeyboardEvent::LEFT_SHIFT, SoButtonEvent::UP, FALSE, FALSE, 72, 46));
  EXPECT_EQ(counts.log, "fsfs");
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::BALL_ROTATE);
  EXPECT_TRUE(key(SoKeyboardEvent::RIGHT_ALT, SoButtonEvent::DOWN, FALSE, TRUE, 72, 46));
  EXPECT_EQ(dragger->getDragMode(), SoTrackballDragger::UNIFORM_SCALE);
  release(72, 46, 2.0);
  // Keys that reach a dragger that is not grabbing are left alone.
  counts.log.clear();
  EXPECT_FALSE(key(SoKeyboardEvent::LEFT_SHIFT, SoButtonEvent::DOWN, TRUE, FALSE, 72, 46));
  EXPECT_EQ(counts.log, "");
}

TEST_F(TrackballTest, DisconnectedFieldsNoLongerMoveTheBall) {
  EXPECT_TRUE(dragger->setUpConnections(TRUE, FALSE));   // already on: nothing done
  EXPECT_TRUE(dragger->setUpConnections(FALSE, FALSE));  // now off
  EXPECT_FALSE(dragger->setUpConnections(FALSE, FALSE));
  dragger->scaleFactor = SbVec3f(3, 3, 3);
  EXPECT_TRUE(dragger->getMotionMatrix() == SbMatrix::identity());
  // Connecting again brings the matrix up to the fields.
  EXPECT_FALSE(dragger->setUpConnections(TRUE, FALSE));
  EXPECT_EQ(dragger->getMotionMatrix()[1][1], 3.0f);
}

TEST_F(TrackballTest, AllPartsActiveTakesOnlyTrueAsTrue) {
  dragger->setAllPartsActive(TRUE);
  EXPECT_EQ(whichChild(dragger, "rotatorSwitch"), 1);
  EXPECT_EQ(whichChild(dragger, "userAxisSwitch"), -1);  // hidden stays hidden
  dragger->setAllPartsActive(2);
  EXPECT_EQ(whichChild(dragger, "rotatorSwitch"), 0);
  EXPECT_EQ(whichChild(dragger, "ZRotatorSwitch"), 0);
}

TEST_F(TrackballTest, WritingKeepsOnlyAPlacedUserAxis) {
  std::string text = writeScene(dragger);
  for (const char *absent : {"surroundScale", "antiSquish", "userAxisRotation", "XRotator", "rotator ", "rotation"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;

  press(60, 60, 1.0, FALSE, TRUE);
  release(60, 60, 1.0);
  const SbVec3f dir = dragger->getUserAxisDirection();
  text = writeScene(dragger);
  EXPECT_NE(text.find("userAxisRotation"), std::string::npos) << text;
  SoNode *back = readNode(text);
  ASSERT_NE(back, nullptr) << text;
  ASSERT_TRUE(back->isOfType(SoTrackballDragger::getClassTypeId()));
  SoTrackballDragger *t = static_cast<SoTrackballDragger *>(back);
  EXPECT_TRUE(t->getUserAxisDirection().equals(dir, 1e-4f));
  EXPECT_EQ(whichChild(t, "userAxisSwitch"), 1);
  EXPECT_EQ(whichChild(t, "userRotatorSwitch"), 1);
  back->unref();
}

}  // namespace
