#ifndef GLIMMORA_TESTS_EVENTPUMP_H
#define GLIMMORA_TESTS_EVENTPUMP_H

// Runs the toolkit's event loop from a test: timers, idle work, fetch
// completions and redraws, until a condition holds or the time is up.
#include <chrono>
#include <cstdio>
#include <functional>

#include "SbTime.h"
#include "SoDB.h"
#include "SoSensorManager.h"
#include "SoXt.h"

namespace glimmora_pump {

inline bool &wakeupPending() {
  static bool pending = false;
  return pending;
}
inline void wakeup(XtPointer, XtIntervalId *) { wakeupPending() = false; }

// The answer is done(). One wake-up timer at a time keeps the loop from
// blocking without starving input (Xt serves due timers first). A wait
// that runs out says so, with the caller's line, on the standard error.
inline bool pumpUntil(const std::function<bool()> &done, int seconds = 20, const char *file = __builtin_FILE(),
                      int line = __builtin_LINE()) {
  XtAppContext ctx = SoXt::getAppContext();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) break;
    if (!wakeupPending()) {
      wakeupPending() = true;
      XtAppAddTimeOut(ctx, 5, wakeup, nullptr);
    }
    XtAppProcessEvent(ctx, XtIMAll);
  }
  fprintf(stderr, "%s:%d: the event loop waited %d s in vain\n", file, line, seconds);
  return false;
}

// True when the loop has nothing to do now: every event the server has
// for us is handled (after a round trip), no Xt timer is due, no input
// is waiting, and no scene sensor waits for idle time or is due.
inline bool loopIdle() {
  XtAppContext ctx = SoXt::getAppContext();
  XSync(SoXt::getDisplay(), False);
  if (XtAppPending(ctx) != 0) return false;
  SoSensorManager *sm = SoDB::getSensorManager();
  if (sm->isDelaySensorPending()) return false;
  SbTime when;
  return !(sm->isTimerSensorPending(when) && when <= SbTime::getTimeOfDay());
}

// Runs the loop until it is idle (see loopIdle): the way for a test to let
// everything that was set going happen, however slow the machine, before
// checking that something did or did not change.
inline bool pumpUntilIdle(int seconds = 30, const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
  return pumpUntil(loopIdle, seconds, file, line);
}

// Runs the loop for a fixed time. Only for timed behaviour itself (a
// timer the code under test sets), never to order events.
inline void pumpFor(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  pumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
}

}  // namespace glimmora_pump

#endif
