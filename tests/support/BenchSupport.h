// What the benchmarks that draw share: one private X server for the whole
// program (DISPLAY points at it), and a rate measured by repeating a step.
#pragma once

#include <time.h>

#include <cstdlib>

#include "XvfbServer.h"

namespace glimmora_test {

// Starts the server on the first call; answers whether it runs.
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

// Steps per second of the thread's CPU time: at least minimum steps and
// minSeconds of them.
template <class Step>
double ratePerSecond(Step step, int minimum, double minSeconds = 0.2) {
  double t0 = threadSeconds();
  int n = 0;
  double elapsed = 0.0;
  while (n < minimum || elapsed < minSeconds) {
    step();
    n++;
    elapsed = threadSeconds() - t0;
  }
  return n / elapsed;
}

}  // namespace glimmora_test
