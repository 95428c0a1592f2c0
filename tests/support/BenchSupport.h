// Shared pieces of the benchmark programs that draw: one private X server
// for the whole program, and a rate measured over repeated steps.
#pragma once

#include <chrono>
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

// Steps per second: step(i) runs at least `minimum` times and for at least
// `seconds`.
template <class Step>
double ratePerSecond(Step step, int minimum, double seconds = 0.2) {
  auto t0 = std::chrono::steady_clock::now();
  int n = 0;
  double elapsed = 0.0;
  while (n < minimum || elapsed < seconds) {
    step(n);
    n++;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  return n / elapsed;
}

}  // namespace glimmora_test
