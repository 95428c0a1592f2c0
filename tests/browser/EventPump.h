#ifndef GLIMMORA_TESTS_EVENTPUMP_H
#define GLIMMORA_TESTS_EVENTPUMP_H

// Runs the toolkit's event loop from a test: timers, idle work, fetch
// completions and redraws, until a condition holds or the time is up.
#include <chrono>
#include <functional>

#include "SoXt.h"

namespace glimmora_pump {

inline bool &wakeupPending() {
  static bool pending = false;
  return pending;
}
inline void wakeup(XtPointer, XtIntervalId *) { wakeupPending() = false; }

// The answer is done(). One wake-up timer at a time keeps the loop from
// blocking without starving input (Xt serves due timers first).
inline bool pumpUntil(const std::function<bool()> &done, int seconds = 20) {
  XtAppContext ctx = SoXt::getAppContext();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    if (!wakeupPending()) {
      wakeupPending() = true;
      XtAppAddTimeOut(ctx, 5, wakeup, nullptr);
    }
    XtAppProcessEvent(ctx, XtIMAll);
  }
  return done();
}

inline void pumpFor(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  pumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
}

}  // namespace glimmora_pump

#endif
