// The sensor manager: delay and timer queues, the delay timeout and doSelect.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "SoAlarmSensor.h"
#include "SoDB.h"
#include "SoDebugError.h"
#include "SoDelayQueueSensor.h"
#include "SoIdleSensor.h"
#include "SoOneShotSensor.h"
#include "SoSensorManager.h"
#include "SoTimerSensor.h"
#include "TestClasses.h"

namespace {

std::string order;
int changed;
void appendName(void *d, SoSensor *) { order += static_cast<const char *>(d); }
void countChange(void *) { changed++; }
char *name(const char *s) { return const_cast<char *>(s); }

class SensorManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initTestClasses();
    mgr = SoDB::getSensorManager();
    savedTimeout = mgr->getDelaySensorTimeout();
    order.clear();
    changed = 0;
  }
  void TearDown() override {
    mgr->setChangedCallback(nullptr, nullptr);
    mgr->setDelaySensorTimeout(savedTimeout);
  }
  // Runs the timer queue until pred holds or the time runs out.
  template <typename Pred>
  bool runTimersUntil(Pred pred, double seconds = 5.0) {
    SbTime end = SbTime::getTimeOfDay() + SbTime(seconds);
    while (!pred()) {
      SbTime now = SbTime::getTimeOfDay();
      if (now > end) return false;
      SbTime due;
      if (mgr->isTimerSensorPending(due) && due > now) {
        // Sleeps until the next timer is due (at most 50 ms before looking
        // again): the due time is the condition, the loop has a deadline.
        SbTime wait = due - now;
        if (wait > SbTime(0.05)) wait = SbTime(0.05);
        usleep(static_cast<useconds_t>(wait.getValue() * 1e6) + 1);  // poll: to the next timer, under a deadline
      }
      mgr->processTimerQueue();
    }
    return true;
  }
  SoSensorManager *mgr = nullptr;
  SbTime savedTimeout;
};

}  // namespace

// Delay-queue order: by priority, newest first among equals.
TEST_F(SensorManagerTest, DelayQueueOrderTable) {
  struct Entry {
    const char *name;
    uint32_t priority;
  };
  struct Case {
    std::vector<Entry> scheduled;
    const char *expected;
  } cases[] = {
      {{{"a", 100}, {"b", 100}, {"c", 100}}, "cba"},
      {{{"a", 100}, {"b", 100}, {"c", 100}, {"d", 50}}, "dcba"},
      {{{"a", 50}, {"b", 200}, {"c", 100}, {"z", 0}}, "zacb"},
      {{{"a", 1}, {"b", 0}, {"c", 0}, {"d", 2}}, "cbad"},
  };
  for (const Case &c : cases) {
    order.clear();
    std::vector<SoDelayQueueSensor *> sensors;
    for (const Entry &e : c.scheduled) {
      SoDelayQueueSensor *s = new SoDelayQueueSensor(appendName, name(e.name));
      s->setPriority(e.priority);
      s->schedule();
      sensors.push_back(s);
    }
    mgr->processDelayQueue(TRUE);
    EXPECT_EQ(order, c.expected);
    for (SoDelayQueueSensor *s : sensors) {
      EXPECT_FALSE(s->isScheduled());
      delete s;
    }
  }
  EXPECT_FALSE(mgr->isDelaySensorPending());
}

TEST_F(SensorManagerTest, IdleSensorsRunOnlyInIdlePasses) {
  SoIdleSensor idle(appendName, name("i"));
  SoOneShotSensor once(appendName, name("o"));
  idle.schedule();
  once.schedule();
  mgr->processDelayQueue(FALSE);
  EXPECT_EQ(order, "o");
  EXPECT_TRUE(idle.isScheduled());
  mgr->processDelayQueue(TRUE);
  EXPECT_EQ(order, "oi");
  EXPECT_FALSE(idle.isScheduled());
}

TEST_F(SensorManagerTest, ChangedCallbackOnlyForNonZeroPriorityOutsideProcessing) {
  mgr->setDelaySensorTimeout(SbTime::zero());
  mgr->setChangedCallback(countChange, nullptr);
  SoDelayQueueSensor zero(appendName, name("0"));
  zero.setPriority(0);
  zero.schedule();
  zero.unschedule();
  zero.schedule();
  EXPECT_EQ(changed, 0) << "priority-0 sensors never call the changed callback";
  mgr->processImmediateQueue();
  EXPECT_EQ(order, "0");

  SoDelayQueueSensor later(appendName, name("l"));
  SoDelayQueueSensor first([](void *d, SoSensor *) { static_cast<SoDelayQueueSensor *>(d)->schedule(); }, &later);
  first.schedule();
  EXPECT_EQ(changed, 1);
  mgr->processDelayQueue(TRUE);
  EXPECT_EQ(changed, 1) << "scheduling while processing is not reported";
  EXPECT_EQ(order, "0l") << "a sensor first scheduled during a pass runs in it";
}

TEST_F(SensorManagerTest, SelfReschedulingDelaySensorRunsOncePerPass) {
  struct Data {
    int runs = 0;
    SoDelayQueueSensor *self = nullptr;
  } data;
  SoDelayQueueSensor s(
      [](void *d, SoSensor *) {
        Data *dd = static_cast<Data *>(d);
        dd->runs++;
        dd->self->schedule();
      },
      &data);
  data.self = &s;
  s.schedule();
  mgr->processDelayQueue(TRUE);
  EXPECT_EQ(data.runs, 1);
  mgr->processDelayQueue(FALSE);
  EXPECT_EQ(data.runs, 2);
  s.unschedule();
}

TEST_F(SensorManagerTest, DelayTimeoutArmsAlarmForNonIdlePass) {
  mgr->setDelaySensorTimeout(SbTime::zero());
  SbTime due;
  {
    SoDelayQueueSensor s(appendName, name("s"));
    s.schedule();
    EXPECT_FALSE(mgr->isTimerSensorPending(due)) << "no alarm with a zero timeout";
  }
  mgr->setDelaySensorTimeout(SbTime(0.02));
  SoDelayQueueSensor normal(appendName, name("n"));
  SoIdleSensor idle(appendName, name("i"));
  SbTime before = SbTime::getTimeOfDay();
  normal.schedule();
  idle.schedule();
  ASSERT_TRUE(mgr->isTimerSensorPending(due));
  EXPECT_GE(due, before + SbTime(0.02));
  EXPECT_LT(due, before + SbTime(1.0));
  ASSERT_TRUE(runTimersUntil([] { return !order.empty(); }));
  EXPECT_EQ(order, "n") << "the alarm's pass is not idle";
  EXPECT_TRUE(idle.isScheduled());
  // Still waiting sensors re-arm the alarm.
  EXPECT_TRUE(mgr->isTimerSensorPending(due));
  idle.unschedule();
}

TEST_F(SensorManagerTest, TimersWithEqualTriggerTimeRunNewestFirst) {
  SoAlarmSensor a(appendName, name("a")), b(appendName, name("b")), c(appendName, name("c"));
  SbTime past = SbTime::getTimeOfDay() - SbTime(1.0);
  a.setTime(past);
  b.setTime(past);
  c.setTime(past - SbTime(0.5));
  a.schedule();
  b.schedule();
  c.schedule();
  mgr->processTimerQueue();
  EXPECT_EQ(order, "cba");
}

// A 100 ms timer with a base time 250 ms ago is due 50 ms after scheduling,
// and a callback that takes 350 ms makes it skip the missed ticks. The
// trigger times are checked against the grid, not the wall clock.
TEST_F(SensorManagerTest, TimerStaysOnBaseTimeGrid) {
  struct Data {
    std::vector<SbTime> triggers;
    SoTimerSensor *timer = nullptr;
  } data;
  SoTimerSensor timer(
      [](void *d, SoSensor *) {
        Data *dd = static_cast<Data *>(d);
        dd->triggers.push_back(dd->timer->getTriggerTime());
        // A callback that takes 350 ms on purpose, so that ticks are missed.
        if (dd->triggers.size() == 1) usleep(350000);  // a slow callback on purpose
      },
      &data);
  data.timer = &timer;
  SbTime now = SbTime::getTimeOfDay();
  SbTime base = now - SbTime(0.25);
  timer.setBaseTime(base);
  timer.setInterval(SbTime(0.1));
  timer.schedule();
  SbTime first = timer.getTriggerTime();
  EXPECT_NEAR((first - base).getValue(), 0.3, 2e-6);
  EXPECT_NEAR((first - now).getValue(), 0.05, 0.01);

  ASSERT_TRUE(runTimersUntil([&] { return data.triggers.size() >= 3; }));
  timer.unschedule();
  EXPECT_FALSE(timer.isScheduled());
  ASSERT_EQ(data.triggers.size(), 3u);
  for (const SbTime &t : data.triggers) {
    double k = (t - base).getValue() / 0.1;
    EXPECT_NEAR(k, std::round(k), 1e-4) << "off the grid";
  }
  EXPECT_EQ(data.triggers[0], first);
  // The callback ran for 350 ms: at least three ticks are skipped.
  EXPECT_GE((data.triggers[1] - data.triggers[0]).getValue(), 0.4 - 1e-4);
  EXPECT_NEAR((data.triggers[2] - data.triggers[1]).getValue(), 0.1, 0.1 + 1e-4);
}

TEST_F(SensorManagerTest, TimerWithoutBaseTimeRunsIntervalAfterNow) {
  SoTimerSensor timer(appendName, name("t"));
  timer.setInterval(SbTime(1.0));
  SbTime before = SbTime::getTimeOfDay();
  timer.schedule();
  SbTime after = SbTime::getTimeOfDay();
  // Trigger times are computed in double seconds: allow a microsecond.
  EXPECT_GE(timer.getTriggerTime(), before + SbTime(1.0) - SbTime(0, 2));
  EXPECT_LE(timer.getTriggerTime(), after + SbTime(1.0) + SbTime(0, 2));
  timer.unschedule();
  EXPECT_FALSE(timer.isScheduled());
}

// A zero interval has no grid: the timer is due at every pass, never at a
// time computed by dividing by zero, and each pass returns.
TEST_F(SensorManagerTest, ZeroIntervalTimerRunsOncePerPass) {
  int runs = 0;
  SoTimerSensor timer([](void *d, SoSensor *) { (*static_cast<int *>(d))++; }, &runs);
  timer.setInterval(SbTime::zero());
  timer.setBaseTime(SbTime::getTimeOfDay() - SbTime(10.0));
  SbTime before = SbTime::getTimeOfDay();
  timer.schedule();
  double trigger = timer.getTriggerTime().getValue();
  EXPECT_TRUE(std::isfinite(trigger));
  EXPECT_NEAR(trigger, before.getValue(), 1.0);
  mgr->processTimerQueue();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(timer.isScheduled());
  mgr->processTimerQueue();
  EXPECT_EQ(runs, 2);
  timer.unschedule();
  mgr->processTimerQueue();
  EXPECT_EQ(runs, 2);
}

TEST_F(SensorManagerTest, AlarmReschedulingItselfInThePastDoesNotStarveTheLoop) {
  struct Data {
    int runs = 0;
    SoAlarmSensor *alarm = nullptr;
  } data;
  SoAlarmSensor alarm(
      [](void *d, SoSensor *) {
        Data *dd = static_cast<Data *>(d);
        dd->runs++;
        dd->alarm->setTime(SbTime::getTimeOfDay() - SbTime(1.0));
        dd->alarm->schedule();
      },
      &data);
  data.alarm = &alarm;
  alarm.setTimeFromNow(SbTime(-0.5));
  alarm.schedule();
  mgr->processTimerQueue();
  EXPECT_EQ(data.runs, 1);
  EXPECT_TRUE(alarm.isScheduled());
  mgr->processTimerQueue();
  EXPECT_EQ(data.runs, 2);
  alarm.unschedule();
}

TEST_F(SensorManagerTest, TimerUnscheduledFromItsCallbackStops) {
  struct Data {
    int runs = 0;
    SoTimerSensor *timer = nullptr;
  } data;
  SoTimerSensor timer(
      [](void *d, SoSensor *) {
        Data *dd = static_cast<Data *>(d);
        dd->runs++;
        dd->timer->unschedule();
      },
      &data);
  data.timer = &timer;
  timer.setInterval(SbTime(0.01));
  timer.schedule();
  ASSERT_TRUE(runTimersUntil([&] { return data.runs > 0; }));
  EXPECT_FALSE(timer.isScheduled());
  // Lets the clock pass three of the timer's intervals (no other process or
  // thread is involved), so a wrongly kept timer would be due by now.
  usleep(30000);  // lets the clock pass; nothing else runs
  mgr->processTimerQueue();
  EXPECT_EQ(data.runs, 1);
}

// An alarm set "never" from now is scheduled at the latest time and does
// not run.
TEST_F(SensorManagerTest, AlarmSetNeverFromNowStaysPending) {
  SoAlarmSensor alarm(appendName, name("n"));
  alarm.setTimeFromNow(SbTime::maxTime());
  EXPECT_TRUE(alarm.getTime() == SbTime::maxTime());
  alarm.schedule();
  mgr->processTimerQueue();
  EXPECT_EQ(order, "");
  EXPECT_TRUE(alarm.isScheduled());
  SbTime next;
  EXPECT_TRUE(mgr->isTimerSensorPending(next));
  alarm.unschedule();
}

TEST_F(SensorManagerTest, AlarmWithoutTimeIsRefused) {
  static std::vector<std::string> posts;
  posts.clear();
  SoDebugError::setHandlerCallback([](const SoError *e, void *) { posts.push_back(e->getDebugString().getString()); },
                                   nullptr);
  SoAlarmSensor alarm(appendName, name("a"));
  alarm.schedule();
  SoDebugError::setHandlerCallback(SoError::defaultHandlerCB, nullptr);
  EXPECT_FALSE(alarm.isScheduled());
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_NE(posts[0].find("Alarm time was never set"), std::string::npos);
  EXPECT_NE(posts[0].find("SoAlarmSensor::schedule"), std::string::npos);
}

namespace {
struct Pipe {
  int fds[2];
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    close(fds[0]);
    close(fds[1]);
  }
};
}  // namespace

// doSelect runs the timers that fall due while it waits and returns as
// soon as a descriptor is ready.
TEST_F(SensorManagerTest, DoSelectRunsTimersAndReturnsWhenReadable) {
  Pipe p;
  static bool early;
  early = false;
  SoAlarmSensor at50([](void *, SoSensor *) { early = true; }, nullptr);
  SoAlarmSensor writer(
      [](void *d, SoSensor *) {
        EXPECT_TRUE(early) << "the 50 ms timer ran first";
        EXPECT_EQ(write(*static_cast<int *>(d), "x", 1), 1);
      },
      &p.fds[1]);
  at50.setTimeFromNow(SbTime(0.05));
  at50.schedule();
  writer.setTimeFromNow(SbTime(0.15));
  writer.schedule();

  fd_set rd;
  FD_ZERO(&rd);
  FD_SET(p.fds[0], &rd);
  struct timeval timeout = {1, 0};
  SbTime start = SbTime::getTimeOfDay();
  int result = mgr->doSelect(p.fds[0] + 1, &rd, nullptr, nullptr, &timeout);
  SbTime elapsed = SbTime::getTimeOfDay() - start;
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(FD_ISSET(p.fds[0], &rd));
  EXPECT_TRUE(early);
  EXPECT_GE(elapsed, SbTime(0.15));
  EXPECT_LT(elapsed, SbTime(0.9)) << "returned at the byte, not at the deadline";
}

TEST_F(SensorManagerTest, DoSelectReturnsZeroAtDeadline) {
  Pipe p;
  static bool ran;
  ran = false;
  SoAlarmSensor at50([](void *, SoSensor *) { ran = true; }, nullptr);
  at50.setTimeFromNow(SbTime(0.05));
  at50.schedule();
  fd_set rd;
  FD_ZERO(&rd);
  FD_SET(p.fds[0], &rd);
  struct timeval timeout = {1, 0};
  SbTime start = SbTime::getTimeOfDay();
  int result = mgr->doSelect(p.fds[0] + 1, &rd, nullptr, nullptr, &timeout);
  SbTime elapsed = SbTime::getTimeOfDay() - start;
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(FD_ISSET(p.fds[0], &rd));
  EXPECT_TRUE(ran);
  EXPECT_GE(elapsed, SbTime(0.999));
}

TEST_F(SensorManagerTest, DoSelectWithZeroTimeout) {
  struct timeval zero = {0, 0};
  SbTime start = SbTime::getTimeOfDay();
  EXPECT_EQ(mgr->doSelect(0, nullptr, nullptr, nullptr, &zero), 0);
  EXPECT_LT(SbTime::getTimeOfDay() - start, SbTime(0.5));

  // Due timers run before it returns.
  SoAlarmSensor due(appendName, name("t"));
  due.setTimeFromNow(SbTime(-0.1));
  due.schedule();
  SoAlarmSensor later(appendName, name("l"));
  later.setTimeFromNow(SbTime(10.0));
  later.schedule();
  EXPECT_EQ(mgr->doSelect(0, nullptr, nullptr, nullptr, &zero), 0);
  EXPECT_EQ(order, "t");
  EXPECT_FALSE(due.isScheduled());
  EXPECT_TRUE(later.isScheduled());
}
