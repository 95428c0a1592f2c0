// The time of a drag without a display: the seconds the server's stamps
// say between two events, and the step owed before an event that comes
// late, early, without a time or with a time of a wrap, after steps
// already taken.
#include <gtest/gtest.h>

#include "DragClock.h"

TEST(DragClock, TheStampsSayTheSecondsBetweenEventsOrNothing) {
  struct Case {
    const char *what;
    Time from, to;
    double seconds;  // negative: the stamps say nothing
  } cases[] = {
      {"in order", 5000, 5600, 0.6},
      {"the same", 5000, 5000, 0.0},
      {"across the wrap of the server's time", 0xFFFFFF00ul, 0x100ul, 0.512},
      {"no time at the start", 0, 5600, -1.0},
      {"no time at the end", 5000, 0, -1.0},
      {"older than the start", 5600, 5000, -1.0},
      {"half the range after the start: a wrap from before it", 1000, 1000 + 0x80000000ul, -1.0},
      {"just under half the range after the start", 1000, 1000 + 0x7FFFFFFFul, 2147483.647},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const double s = DragClock::between(c.from, c.to);
    if (c.seconds < 0.0)
      EXPECT_LT(s, 0.0);
    else
      EXPECT_NEAR(s, c.seconds, 1e-9);
  }
}

TEST(DragClock, TheOwedStepIsWhatTheStampsSayLessWhatWasSteppedWithinTheProgramsClock) {
  // The drag starts at 100 s of the program's clock with an event stamped
  // 5000; steps of stepped seconds were taken, the last up to last; an
  // event stamped stamp is handled at now.
  struct Case {
    const char *what;
    double stepped, last, now;
    Time stamp;
    double owed;
  } cases[] = {
      {"a late batch: the stamp says less than the loop was held", 0.2, 100.2, 103.0, 5500, 0.3},
      {"in time: the stamp says what the clock says", 0.2, 100.2, 100.5, 5500, 0.3},
      {"late start: the stamp says more than the clock (lengthened)", 0.2, 100.2, 100.3, 5500, 0.3},
      {"early: the loop stepped past the stamp already", 0.6, 100.6, 100.61, 5500, 0.0},
      {"steps already taken are not taken again", 0.45, 100.45, 103.0, 5600, 0.15},
      {"no time: the program's clock since the last step", 0.2, 100.2, 100.7, 0, 0.5},
      {"older than the start: the program's clock", 0.2, 100.2, 100.7, 4000, 0.5},
      {"a wrap from before the start: the program's clock", 0.2, 100.2, 100.7, 5000 + 0x80000000ul, 0.5},
      {"24 days after the start: at most the clock plus a late start", 0.2, 100.2, 100.3, 5000 + 0x7FFFFFFFul,
       0.3 + DragClock::kLateStartSeconds - 0.2},
      {"the program's clock gone back: nothing", 0.2, 100.2, 100.1, 0, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DragClock clock;
    clock.start(5000, 100.0);
    clock.stepped(c.stepped);
    EXPECT_NEAR(clock.owedBefore(c.stamp, c.now, c.last), c.owed, 1e-9);
  }
}

TEST(DragClock, ALateBatchStepsEachPlaceForTheTimeItWasHeldAndNoMore) {
  // The loop stepped 0.1 s, then was held 3 s while four motions 0.1 s
  // apart and the release came; each is handled at 103 s. Each steps the
  // drag up to its own stamp, the release what is left: 0.6 s in all, as
  // the drag was held, not the 3 s the loop was held.
  DragClock clock;
  clock.start(5000, 100.0);
  clock.stepped(0.1);
  double last = 100.1;
  const Time stamps[] = {5200, 5300, 5400, 5500, 5600};
  const double owed[] = {0.1, 0.1, 0.1, 0.1, 0.1};
  for (int i = 0; i < 5; i++) {
    const double dt = clock.owedBefore(stamps[i], 103.0, last);
    EXPECT_NEAR(dt, owed[i], 1e-9) << i;
    clock.stepped(dt);
    last += dt;
  }
  EXPECT_NEAR(clock.getSteppedSeconds(), 0.6, 1e-9);
  // A new drag counts from nothing.
  clock.start(9000, 200.0);
  EXPECT_EQ(clock.getSteppedSeconds(), 0.0);
  EXPECT_NEAR(clock.owedBefore(9250, 200.3, 200.0), 0.25, 1e-9);
}
