// Shared pieces of the benchmark programs that draw: one private X server
// for the whole program, and a rate measured over repeated steps.
#pragma once

#include <time.h>

#include <cstdlib>

#include "XvfbServer.h"

namespace glimmora_test {

// Starts a private X server once per program and points DISPLAY at it;
// true while it runs.
inline bool startBenchServer() {
  static XvfbServer server;
  static bool started = false;
  static bool tried = false;
  if (!tried) {
    tried = true;
    started = server.start();
    if (started) setenv("DISPLAY", server.display().c_str(), 1);
  }
  return started;
}

// The calling thread's CPU time in seconds: other work on a shared machine
// does not count (the GL renders in the calling thread).
inline double threadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Steps per second of the thread's CPU time: step(i) runs at least
// `minimum` times and for at least `seconds`.
template <class Step>
double ratePerSecond(Step step, int minimum, double seconds = 0.2) {
  double t0 = threadSeconds();
  int n = 0;
  double elapsed = 0.0;
  while (n < minimum || elapsed < seconds) {
    step(n);
    n++;
    elapsed = threadSeconds() - t0;
  }
  return n / elapsed;
}

}  // namespace glimmora_test
