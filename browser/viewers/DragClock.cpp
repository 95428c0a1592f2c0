/*
 * Turns wrapping stamps into signed differences, and the drag's stamped length, capped by the
 * program's clock, into the step still owed.
 */
#include "DragClock.h"

#include <cstdint>

double DragClock::between(Time from, Time to) {
  if (from == 0 || to == 0) return -1.0;
  // The server's stamps are milliseconds in 32 bits that wrap around.
  const int32_t ms = static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
  // From 4294967290 to 10 the stamps wrap, yet the difference is 16 ms: 0.016.
  return ms < 0 ? -1.0 : ms / 1000.0;
}

void DragClock::start(Time stamp, double now) {
  startStamp = stamp;
  startTime = now;
  steppedSeconds = 0.0;
}

double DragClock::owedBefore(Time stamp, double now, double last) const {
  double held = between(startStamp, stamp);
  if (held < 0.0) return now > last ? now - last : 0.0;
  // Handled 2 s after the start, an event counts for at most 2.5 s.
  const double most = now - startTime + kLateStartSeconds;
  if (held > most) held = most;
  return held > steppedSeconds ? held - steppedSeconds : 0.0;
}
