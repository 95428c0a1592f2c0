// Counter, on/off switch and trigger collector.

#include "EngineFixtures.h"
#include "SoCounter.h"
#include "SoOnOff.h"
#include "SoTriggerAny.h"

namespace {

class CountingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    syncWatcher = new EngineHolder;
    syncWatcher->ref();
  }
  void TearDown() override {
    syncWatcher->unref();
    EngineTest::TearDown();
  }
  // Reads the output and tells whether syncOut reached its field since the
  // last call.
  bool synced() {
    const bool fired = syncWatcher->notifications > 0;
    syncWatcher->notifications = 0;
    return fired;
  }
  EngineHolder *syncWatcher = nullptr;
};

TEST_F(CountingTest, CounterResetsAndWrapsWithSyncOnlyOnTheWrap) {
  SoCounter *c = new SoCounter;
  holder->s.connectFrom(&c->output);
  syncWatcher->trig.connectFrom(&c->syncOut);
  c->min.setValue(0);
  c->max.setValue(10);
  c->step.setValue(3);
  c->reset.setValue(7);
  EXPECT_EQ(holder->s.getValue(), 6);
  synced();
  c->trigger.touch();
  EXPECT_EQ(holder->s.getValue(), 9);
  EXPECT_FALSE(synced());
  c->trigger.touch();
  EXPECT_EQ(holder->s.getValue(), 0);
  EXPECT_TRUE(synced());
  c->trigger.touch();
  EXPECT_EQ(holder->s.getValue(), 3);
  EXPECT_FALSE(synced());
}

TEST_F(CountingTest, CounterTablesAndResets) {
  struct Case {
    short min, max, step, reset;
    std::vector<short> seq;  // after the reset, then one value per trigger
  } cases[] = {
      {5, 2, 1, 0, {2, 3, 4, 5, 2}},     // min above max
      {2, 5, -1, 100, {5, 4, 3, 2, 5}},  // counting down from 5: (100 - 5) / -1 is below 0, the first value
      {0, 3, 0, 0, {0, 1, 2, 3, 0}},     // step 0 counts like 1
      {0, 10, 3, -4, {0, 3, 6, 9, 0}},   // reset below: the first value
      {0, 10, -3, 7, {7, 4, 1, 10, 7}},  // counting down from the larger end
      {0, 10, 3, 100, {9, 0, 3}},
  };
  for (const Case &k : cases) {
    SoCounter *c = new SoCounter;
    c->ref();
    EngineHolder *h = new EngineHolder;
    h->ref();
    h->s.connectFrom(&c->output);
    c->min.setValue(k.min);
    c->max.setValue(k.max);
    c->step.setValue(k.step);
    c->reset.setValue(k.reset);
    for (size_t i = 0; i < k.seq.size(); i++) {
      if (i > 0) c->trigger.touch();
      EXPECT_EQ(h->s.getValue(), k.seq[i]) << k.min << " " << k.max << " " << k.step << " at " << i;
    }
    h->unref();
    c->unref();
  }
}

TEST_F(CountingTest, DefaultCounterAlternatesOnceItsTableExists) {
  SoCounter *c = new SoCounter;
  holder->s.connectFrom(&c->output);
  syncWatcher->trig.connectFrom(&c->syncOut);
  // Read before any input changed: the table is built first.
  EXPECT_EQ(holder->s.getValue(), 0);
  // The table exists now, so this first touch counts.
  c->trigger.touch();
  EXPECT_EQ(holder->s.getValue(), 1);
  synced();
  c->trigger.touch();
  EXPECT_EQ(holder->s.getValue(), 0);
  EXPECT_TRUE(synced());
}

TEST_F(CountingTest, FirstTriggerOfAnUntouchedCounterOnlyBuildsTheTable) {
  SoCounter *c = new SoCounter;
  c->ref();
  c->trigger.touch();
  holder->s.connectFrom(&c->output);
  EXPECT_EQ(holder->s.getValue(), 0);
  c->trigger.touch();
  EXPECT_EQ(holder->s.getValue(), 1);
  c->unref();
}

TEST_F(CountingTest, ChangingMaxKeepsTheIndexInRange) {
  SoCounter *c = new SoCounter;
  holder->s.connectFrom(&c->output);
  c->max.setValue(10);
  c->step.setValue(3);
  c->reset.setValue(9);
  EXPECT_EQ(holder->s.getValue(), 9);  // index 3
  c->max.setValue(4);                  // table 0, 3: index 3 - 2 = 1
  EXPECT_EQ(holder->s.getValue(), 3);
}

TEST_F(CountingTest, OnOffTogglesAndAlwaysNotifiesBothOutputs) {
  SoOnOff *o = new SoOnOff;
  holder->b.connectFrom(&o->isOn);
  syncWatcher->b.connectFrom(&o->isOff);
  EXPECT_FALSE(holder->b.getValue());
  EXPECT_TRUE(syncWatcher->b.getValue());
  o->toggle.touch();
  EXPECT_TRUE(holder->b.getValue());
  o->toggle.touch();
  EXPECT_FALSE(holder->b.getValue());
  EXPECT_TRUE(syncWatcher->b.getValue());
  o->on.touch();
  EXPECT_TRUE(holder->b.getValue());
  holder->notifications = 0;
  synced();
  o->on.touch();  // already on: both still hear of it
  EXPECT_GT(holder->notifications, 0);
  EXPECT_TRUE(synced());
  o->off.touch();
  EXPECT_FALSE(holder->b.getValue());
  EXPECT_TRUE(syncWatcher->b.getValue());
}

TEST_F(CountingTest, TriggerAnyFiresOncePerTouch) {
  SoTriggerAny *t = new SoTriggerAny;
  syncWatcher->trig.connectFrom(&t->output);
  synced();
  SoSFTrigger *inputs[] = {&t->input0, &t->input4, &t->input9};
  for (SoSFTrigger *in : inputs) {
    in->touch();
    EXPECT_EQ(syncWatcher->notifications, 1);
    syncWatcher->trig.getValue();
    synced();
  }
}

}  // namespace
