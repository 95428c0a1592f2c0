// Rotor, pendulum and shuttle, driven by setting "realTime" by hand.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixtures.h"
#include "SbRotation.h"
#include "SoBlinker.h"
#include "SoCube.h"
#include "SoGetBoundingBoxAction.h"
#include "SoInfo.h"
#include "SoPendulum.h"
#include "SoRotor.h"
#include "SoSeparator.h"
#include "SoShuttle.h"
#include "SoTranslation.h"

namespace {

// Tests the self-animating nodes by writing chosen times into the global "realTime" field and
// reading the animated field after each step. A test makes its node, calls start to take the
// current clock value as its zero, and then calls at with offsets in seconds. The cases cover
// steady motion, a value set by hand in mid-run, switching off and on, and writing a running node
// to text and reading it back. Since making a node moves the clock, start has to be called again
// after a node is read back.
class AnimatedTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The base SetUp must run first, because it initialises the database that owns this global
    // field.
    realTime = static_cast<SoSFTime *>(SoDB::getGlobalField("realTime"));
  }
  // Making a node connects its clock to "realTime", which sets the time of
  // day; the elapsed time counts in single precision, so tests step the
  // time from there (start, right after making their nodes, then at).
  void start() { t0 = realTime->getValue().getValue(); }
  // The offset counts from t0 and not from the previous call, so at(0.25) followed by at(0.5)
  // advances a quarter second.
  void at(double dt) { realTime->setValue(SbTime(t0 + dt)); }
  SoSFTime *realTime = nullptr;
  double t0 = 0;
};

// A quaternion and its negative describe the same rotation, so the check accepts both signs. The
// angle is in radians.
void expectRot(const SbRotation &r, const SbVec3f &axis, float angle) {
  const SbRotation want(axis, angle);
  EXPECT_TRUE(
      r.equals(want, 1e-6f) ||
      r.equals(SbRotation(-want.getValue()[0], -want.getValue()[1], -want.getValue()[2], -want.getValue()[3]), 1e-6f))
      << r.getValue()[0] << " " << r.getValue()[1] << " " << r.getValue()[2] << " " << r.getValue()[3];
}

TEST_F(AnimatedTest, RotorTurnsOncePerSecondAboutZ) {
  SoRotor *rotor = new SoRotor;
  rotor->ref();
  start();
  at(0);
  expectRot(rotor->rotation.getValue(), SbVec3f(0, 0, 1), 0);
  // At one turn per second, 0.25 seconds make a quarter turn, which is pi/2.
  at(0.25);
  expectRot(rotor->rotation.getValue(), SbVec3f(0, 0, 1), static_cast<float>(M_PI / 2));
  // The angle does not continue from the quarter turn already made: 2 * 0.375 = 0.75 turns, where
  // continuing would give 0.25 + 2 * 0.125 = 0.5.
  rotor->speed.setValue(2);
  at(0.375);  // 0.75 turns at the new speed over the whole elapsed time
  expectRot(rotor->rotation.getValue(), SbVec3f(0, 0, 1), static_cast<float>(1.5 * M_PI));
  rotor->unref();
}

TEST_F(AnimatedTest, RotorGoesOnFromARotationSetByHand) {
  SoRotor *rotor = new SoRotor;
  rotor->ref();
  start();
  at(0);
  // Reading the field evaluates the rotor at time 0, so the rotation set next has a known starting
  // time.
  rotor->rotation.getValue();
  rotor->rotation.setValue(SbRotation(SbVec3f(1, 0, 0), 1.5f));
  at(0.25);
  // The value set by hand supplies both the axis and the starting angle, and a quarter turn about
  // that same axis is added to its 1.5 radians.
  expectRot(rotor->rotation.getValue(), SbVec3f(1, 0, 0), static_cast<float>(1.5 + M_PI / 2));
  rotor->unref();
}

TEST_F(AnimatedTest, RotorIsWrittenAsAPlainRotationAndReadsBackRunning) {
  SoRotor *rotor = new SoRotor;
  rotor->ref();
  start();
  at(0);
  rotor->rotation.getValue();
  at(0.25);
  rotor->rotation.getValue();
  // Written a quarter turn into the motion, the text must hold that rotation but none of the
  // engines that drive it. The speed is missing because it still has its default value.
  const std::string text = writeScene(rotor);
  EXPECT_NE(text.find("Rotor {"), std::string::npos) << text;
  EXPECT_NE(text.find("rotation\t"), std::string::npos) << text;
  EXPECT_EQ(text.find("Calculator"), std::string::npos) << text;
  EXPECT_EQ(text.find("ElapsedTime"), std::string::npos) << text;
  EXPECT_EQ(text.find("speed"), std::string::npos) << text;
  // Writing must leave the connection enabled, or the original rotor would stop.
  EXPECT_TRUE(rotor->rotation.isConnectionEnabled());

  SoNode *back = readNode(text);
  ASSERT_NE(back, nullptr);
  SoRotor *r2 = static_cast<SoRotor *>(back);
  // Reading made a new rotor and so moved the clock, which leaves the old t0 out of date.
  start();
  at(0);
  // The copy starts from the written pi/2 and not from zero; a quarter second later it has reached
  // pi.
  expectRot(r2->rotation.getValue(), SbVec3f(0, 0, 1), static_cast<float>(M_PI / 2));
  at(0.25);
  expectRot(r2->rotation.getValue(), SbVec3f(0, 0, 1), static_cast<float>(M_PI));
  back->unref();
  rotor->unref();
}

TEST_F(AnimatedTest, PendulumSwingsBetweenItsEnds) {
  SoPendulum *p = new SoPendulum;
  p->ref();
  start();
  at(0);
  // In x, y, z, w order, w = 0 is the cosine of half the angle, so the angle is pi. The other end
  // keeps its default, the zero rotation.
  p->rotation1.setValue(SbRotation(0, 0, 1, 0));  // the half turn about z
  expectRot(p->rotation.getValue(), SbVec3f(0, 0, 1), 0);
  at(0.25);
  expectRot(p->rotation.getValue(), SbVec3f(0, 0, 1), static_cast<float>(M_PI / 2));
  // One pass takes a second, out and back: the far end comes at 0.5 and the starting end again at
  // 1.0.
  at(0.5);
  expectRot(p->rotation.getValue(), SbVec3f(0, 0, 1), static_cast<float>(M_PI));
  at(1.0);
  expectRot(p->rotation.getValue(), SbVec3f(0, 0, 1), 0);
  p->unref();
}

TEST_F(AnimatedTest, ShuttleGoesOnFromTheMidpointTowardItsSecondEnd) {
  SoShuttle *s = new SoShuttle;
  s->ref();
  start();
  at(0);
  s->translation1.setValue(SbVec3f(10, 0, 0));
  EXPECT_NEAR(s->translation.getValue()[0], 0.0f, 1e-4f);
  // The midpoint set by hand counts as a quarter of the pass, on the way out. Another 0.25 seconds
  // therefore bring the shuttle to its far end at 10.
  s->translation.setValue(SbVec3f(5, 0, 0));
  EXPECT_NEAR(s->translation.getValue()[0], 5.0f, 1e-4f);
  at(0.25);
  EXPECT_NEAR(s->translation.getValue()[0], 10.0f, 1e-3f);

  // Off holds the position; on goes on from there.
  s->on.setValue(FALSE);
  // The time that passes while the shuttle is off must not count, so it still stands at 10.
  at(0.5);
  EXPECT_NEAR(s->translation.getValue()[0], 10.0f, 1e-3f);
  s->on.setValue(TRUE);
  EXPECT_NEAR(s->translation.getValue()[0], 10.0f, 1e-3f);
  // Switched on at 0.5 from the far end, it has been running for 0.25 seconds and is halfway back,
  // at 5.
  at(0.75);
  EXPECT_NEAR(s->translation.getValue()[0], 5.0f, 1e-3f);
  s->unref();
}

TEST_F(AnimatedTest, DefaultPendulumAndShuttleStandStill) {
  SoPendulum *p = new SoPendulum;
  p->ref();
  SoShuttle *s = new SoShuttle;
  s->ref();
  start();
  at(0);
  p->rotation.getValue();
  s->translation.getValue();
  // Both ends of each motion are equal by default, so passing time changes nothing.
  at(0.3);
  expectRot(p->rotation.getValue(), SbVec3f(0, 0, 1), 0);
  EXPECT_EQ(s->translation.getValue(), SbVec3f(0, 0, 0));
  s->unref();
  p->unref();
}

TEST_F(AnimatedTest, BlinkerShowsEachChildForItsShareOfThePass) {
  struct Case {
    int children;
    std::vector<std::pair<double, int>> shown;  // time, whichChild
  };
  // Three children get a third of a second each: 0.4 * 3 = 1.2 gives child 1, 0.7 * 3 = 2.1 gives
  // child 2, and 1.05 has wrapped around to child 0. With no children the value stays at -1, which
  // shows nothing.
  const Case cases[] = {
      {3, {{0.0, 0}, {0.2, 0}, {0.4, 1}, {0.6, 1}, {0.7, 2}, {0.95, 2}, {1.05, 0}, {1.4, 1}}},
      // One child: hidden half the pass, shown the other half.
      {1, {{0.1, -1}, {0.4, -1}, {0.6, 0}, {0.9, 0}, {1.1, -1}}},
      {0, {{0.1, -1}, {0.6, -1}}},
  };
  for (const Case &c : cases) {
    SoBlinker *b = new SoBlinker;
    b->ref();
    for (int i = 0; i < c.children; i++) b->addChild(new SoInfo);
    // Each case makes its own blinker, which moves the clock, so the zero is taken anew.
    start();
    at(0);
    // This first read evaluates the blinker at time 0, before the listed times are tried.
    b->whichChild.getValue();
    for (const auto &[t, which] : c.shown) {
      at(t);
      EXPECT_EQ(b->whichChild.getValue(), which) << c.children << " children at " << t;
    }
    b->unref();
  }
}

TEST_F(AnimatedTest, BlinkerGoesOnFromAChildSetByHandAndAfterBeingOff) {
  SoBlinker *b = new SoBlinker;
  b->ref();
  for (int i = 0; i < 4; i++) b->addChild(new SoInfo);
  start();
  at(0);
  EXPECT_EQ(b->whichChild.getValue(), 0);
  // Each child has a quarter second: 2 at once, then 3, 0, 1.
  b->whichChild.setValue(2);
  EXPECT_EQ(b->whichChild.getValue(), 2);
  // 0.3 seconds hold one full quarter, which moves from 2 to 3; 0.55 seconds hold two, and the
  // second step wraps from 3 to 0.
  at(0.3);
  EXPECT_EQ(b->whichChild.getValue(), 3);
  at(0.55);
  EXPECT_EQ(b->whichChild.getValue(), 0);

  // Off holds the child; on again, the blinker takes whichChild back from
  // another connection and goes on.
  b->on.setValue(FALSE);
  at(1.0);
  EXPECT_EQ(b->whichChild.getValue(), 0);
  SoBlinker *other = new SoBlinker;
  other->ref();
  // This connection takes the place of the blinker's own, so switching on has to restore the
  // original one before the animation can go on.
  b->whichChild.connectFrom(&other->whichChild);
  b->on.setValue(TRUE);
  // 0.3 seconds after switching on is more than one quarter and less than two, so the blinker has
  // moved a single step, from 0 to 1.
  at(1.3);
  EXPECT_EQ(b->whichChild.getValue(), 1);
  other->unref();
  b->unref();
}

TEST_F(AnimatedTest, BlinkerBoxCoversAllChildrenAndWritesAPlainChild) {
  SoBlinker *b = new SoBlinker;
  b->ref();
  // Default cubes reach 1 unit from their centre, so centres at -3, 0 and 3 give a box from -4 to
  // 4 in x.
  for (float x : {-3.0f, 0.0f, 3.0f}) {
    SoSeparator *sep = new SoSeparator;
    SoTranslation *move = new SoTranslation;
    move->translation.setValue(x, 0, 0);
    sep->addChild(move);
    sep->addChild(new SoCube);
    b->addChild(sep);
  }
  start();
  // These times fall into the shares of children 0, 1 and 2, yet the box must stay the same
  // whichever child is shown.
  for (double t : {0.0, 0.5, 0.9}) {
    at(t);
    SoGetBoundingBoxAction ba(SbViewportRegion(100, 100));
    ba.apply(b);
    EXPECT_EQ(ba.getBoundingBox().getMin(), SbVec3f(-4, -1, -1)) << t;
    EXPECT_EQ(ba.getBoundingBox().getMax(), SbVec3f(4, 1, 1)) << t;
  }
  at(0.5);
  // The written index is checked against this value, so a wrong child has to stop the test first.
  ASSERT_EQ(b->whichChild.getValue(), 1);
  const std::string text = writeScene(b);
  EXPECT_NE(text.find("Blinker {"), std::string::npos) << text;
  EXPECT_NE(text.find("whichChild\t1"), std::string::npos) << text;
  EXPECT_EQ(text.find("TimeCounter"), std::string::npos) << text;
  EXPECT_TRUE(b->whichChild.isConnectionEnabled());

  // Read back, it goes on from the written child with its three children.
  SoNode *back = readNode(text);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->getTypeId(), SoBlinker::getClassTypeId());
  SoBlinker *b2 = static_cast<SoBlinker *>(back);
  EXPECT_EQ(b2->getNumChildren(), 3);
  start();
  at(0);
  EXPECT_EQ(b2->whichChild.getValue(), 1);
  // 0.34 is just past the first third of a second, so the copy has moved one step on from the
  // written child 1.
  at(0.34);
  EXPECT_EQ(b2->whichChild.getValue(), 2);
  back->unref();
  b->unref();
}

}  // namespace
