// Elapsed time, time counter and one-shot, driven by setting the global
// "realTime" field by hand.

#include <cmath>
#include <limits>

#include "EngineFixtures.h"
#include "SbTime.h"
#include "SoElapsedTime.h"
#include "SoOneShot.h"
#include "SoTimeCounter.h"

namespace {

class TimeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    realTime = static_cast<SoSFTime *>(SoDB::getGlobalField("realTime"));
    ASSERT_NE(realTime, nullptr);
  }
  // Connecting an engine to "realTime" sets it to the time of day: tests
  // set it after making their engines.
  void at(double t) { realTime->setValue(SbTime(t)); }
  SoSFTime *realTime = nullptr;
};

TEST_F(TimeTest, ElapsedTimeCountsFromItsFirstEvaluationScaledBySpeed) {
  SoElapsedTime *e = new SoElapsedTime;
  at(100);
  holder->t.connectFrom(&e->timeOut);
  EXPECT_EQ(holder->t.getValue().getValue(), 0.0);
  e->speed.setValue(2);
  at(101.5);
  EXPECT_NEAR(holder->t.getValue().getValue(), 3.0, 1e-6);
}

TEST_F(TimeTest, ElapsedTimeOffPauseAndReset) {
  SoElapsedTime *e = new SoElapsedTime;
  at(10);
  holder->t.connectFrom(&e->timeOut);
  EXPECT_EQ(holder->t.getValue().getValue(), 0.0);
  at(12);
  EXPECT_NEAR(holder->t.getValue().getValue(), 2.0, 1e-6);

  // Off freezes and stops counting; on goes on from the frozen value.
  e->on.setValue(FALSE);
  at(15);
  EXPECT_NEAR(holder->t.getValue().getValue(), 2.0, 1e-6);
  e->on.setValue(TRUE);
  at(16);
  EXPECT_NEAR(holder->t.getValue().getValue(), 2.0, 1e-6);
  at(17);
  EXPECT_NEAR(holder->t.getValue().getValue(), 3.0, 1e-6);

  // A pause freezes the output while the count goes on.
  e->pause.setValue(TRUE);
  at(18);
  EXPECT_NEAR(holder->t.getValue().getValue(), 3.0, 1e-6);
  at(19);
  EXPECT_NEAR(holder->t.getValue().getValue(), 3.0, 1e-6);
  e->pause.setValue(FALSE);
  at(20);
  EXPECT_NEAR(holder->t.getValue().getValue(), 6.0, 1e-5);

  e->reset.touch();
  at(21);
  EXPECT_EQ(holder->t.getValue().getValue(), 0.0);
}

TEST_F(TimeTest, ElapsedTimeIgnoresASpeedThatIsNoNumber) {
  SoElapsedTime *e = new SoElapsedTime;
  at(10);
  holder->t.connectFrom(&e->timeOut);
  holder->t.getValue();
  at(11);
  EXPECT_NEAR(holder->t.getValue().getValue(), 1.0, 1e-6);
  for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    e->speed.setValue(bad);
    at(12);
    EXPECT_NEAR(holder->t.getValue().getValue(), 1.0, 1e-6);
  }
  e->speed.setValue(1);
  at(13);
  EXPECT_NEAR(holder->t.getValue().getValue(), 2.0, 1e-6);
}

TEST_F(TimeTest, TimeCounterSpendsEachStepItsShareOfThePeriod) {
  SoTimeCounter *c = new SoTimeCounter;
  at(49);
  holder->s.connectFrom(&c->output);
  c->max.setValue(3);
  const float duty[] = {1, 3};
  c->duty.setValues(0, 2, duty);
  at(50);
  c->syncIn.touch();
  const struct {
    double t;
    short value;
  } steps[] = {{50.1, 0}, {50.3, 1}, {50.7, 2}, {50.9, 3}, {51.05, 0}, {53.3, 1}, {40.9, 3}};
  for (const auto &s : steps) {
    at(s.t);
    EXPECT_EQ(holder->s.getValue(), s.value) << s.t;
  }
}

TEST_F(TimeTest, TimeCounterSyncOutFiresOncePerCycle) {
  SoTimeCounter *c = new SoTimeCounter;
  at(0);
  holder->s.connectFrom(&c->output);
  EngineHolder *watcher = new EngineHolder;
  watcher->ref();
  watcher->trig.connectFrom(&c->syncOut);
  c->max.setValue(1);
  c->syncIn.touch();
  EXPECT_EQ(holder->s.getValue(), 0);
  int cycles = 0;
  for (int i = 0; i < 30; i++) {
    watcher->notifications = 0;
    at(0.05 + 0.1 * i);
    holder->s.getValue();
    if (watcher->notifications > 0) cycles++;
  }
  EXPECT_EQ(cycles, 2);  // seen at 1.05 and 2.05 seconds
  watcher->unref();
}

TEST_F(TimeTest, TimeCounterWithoutAUsablePeriodHoldsItsStep) {
  for (float frequency : {0.0f, -0.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
    SoTimeCounter *c = new SoTimeCounter;
    at(0);
    c->ref();
    EngineHolder *h = new EngineHolder;
    h->ref();
    h->s.connectFrom(&c->output);
    c->max.setValue(5);
    c->reset.setValue(2);
    c->frequency.setValue(frequency);
    at(1e9);  // would loop a long time stepping one period at a time
    EXPECT_EQ(h->s.getValue(), 2) << frequency;
    h->unref();
    c->unref();
  }
  // Shares summing to zero hold too.
  SoTimeCounter *c = new SoTimeCounter;
  at(0);
  holder->s.connectFrom(&c->output);
  c->max.setValue(2);
  const float zeros[] = {0, 0, 0};
  c->duty.setValues(0, 3, zeros);
  c->reset.setValue(1);
  at(0.5);
  EXPECT_EQ(holder->s.getValue(), 1);
}

TEST_F(TimeTest, TimeCounterFarInTheFutureWrapsAtOnce) {
  SoTimeCounter *c = new SoTimeCounter;
  at(0);
  holder->s.connectFrom(&c->output);
  c->max.setValue(9);
  c->frequency.setValue(1000);  // a millisecond per cycle
  c->syncIn.touch();
  at(1e7 + 0.00055);  // ten billion cycles later, half way through one
  EXPECT_EQ(holder->s.getValue(), 5);
}

TEST_F(TimeTest, TimeCounterOnOff) {
  SoTimeCounter *c = new SoTimeCounter;
  at(5);
  c->syncIn.touch();
  holder->s.connectFrom(&c->output);
  EXPECT_EQ(holder->s.getValue(), 0);
  c->max.setValue(3);
  c->syncIn.touch();
  at(5.3);
  EXPECT_EQ(holder->s.getValue(), 1);
  c->on.setValue(FALSE);
  at(5.9);
  EXPECT_EQ(holder->s.getValue(), 1);  // held while off
  c->on.setValue(TRUE);
  at(6.0);
  EXPECT_EQ(holder->s.getValue(), 1);  // resumes 0.3 s into the cycle
  at(6.2);
  EXPECT_EQ(holder->s.getValue(), 2);
}

TEST_F(TimeTest, OneShotRunsOnceForItsDuration) {
  SoOneShot *o = new SoOneShot;
  at(5);
  EngineHolder *a = new EngineHolder;
  a->ref();
  holder->f.connectFrom(&o->ramp);
  holder->t.connectFrom(&o->timeOut);
  a->b.connectFrom(&o->isActive);
  o->duration.setValue(SbTime(2.0));
  // The trigger connects the one-shot to "realTime" again, which sets the
  // time of day: the time is set after it.
  o->trigger.touch();
  at(10);
  EXPECT_EQ(holder->f.getValue(), 0.0f);
  EXPECT_TRUE(a->b.getValue());
  at(11);
  EXPECT_FLOAT_EQ(holder->f.getValue(), 0.5f);
  at(12);
  EXPECT_EQ(holder->t.getValue().getValue(), 2.0);
  EXPECT_EQ(holder->f.getValue(), 1.0f);
  EXPECT_TRUE(a->b.getValue());
  at(12.1);
  EXPECT_FALSE(a->b.getValue());
  EXPECT_EQ(holder->t.getValue().getValue(), 0.0);
  EXPECT_EQ(holder->f.getValue(), 0.0f);

  // Idle: ticks no longer reach the outputs.
  at(12.2);
  holder->notifications = 0;
  at(12.3);
  EXPECT_EQ(holder->notifications, 0);
  a->unref();
}

TEST_F(TimeTest, OneShotHoldFinalRetriggerAndZeroDuration) {
  SoOneShot *o = new SoOneShot;
  holder->f.connectFrom(&o->ramp);
  o->flags.setValue(SoOneShot::HOLD_FINAL | SoOneShot::RETRIGGERABLE);
  o->trigger.touch();
  at(0);
  holder->f.getValue();
  at(0.5);
  EXPECT_FLOAT_EQ(holder->f.getValue(), 0.5f);
  o->trigger.touch();  // retriggered while running
  at(0.6);
  EXPECT_FLOAT_EQ(holder->f.getValue(), 0.0f);
  at(1.1);
  EXPECT_FLOAT_EQ(holder->f.getValue(), 0.5f);
  at(1.7);
  EXPECT_EQ(holder->f.getValue(), 1.0f);
  at(1.8);
  EXPECT_EQ(holder->f.getValue(), 1.0f);  // held

  SoOneShot *z = new SoOneShot;
  holder->mf2.connectFrom(&z->ramp);  // through a converter
  z->duration.setValue(SbTime::zero());
  z->trigger.touch();
  holder->mf2.getNum();
  at(1.9);
  ASSERT_EQ(holder->mf2.getNum(), 1);
  EXPECT_EQ(holder->mf2[0], 1.0f);  // over at once, no division by zero
}

TEST_F(TimeTest, OneShotFlagsAreWrittenByName) {
  SoNode *n = readNode(
      "#VRML V1.0 ascii\n"
      "EngineHolder { f = OneShot { flags ( RETRIGGERABLE | HOLD_FINAL ) } . ramp }");
  ASSERT_NE(n, nullptr);
  const std::string text = writeScene(n);
  EXPECT_NE(text.find("RETRIGGERABLE"), std::string::npos) << text;
  EXPECT_NE(text.find("HOLD_FINAL"), std::string::npos) << text;
  n->unref();
}

}  // namespace
