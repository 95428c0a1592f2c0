// What the benchmarks that draw share: one private X server for the whole
// program (DISPLAY points at it), and a rate measured by repeating a step.
#pragma once

#include <chrono>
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

// Steps per second: at least minimum steps and minSeconds of them.
template <class Step>
double ratePerSecond(Step step, int minimum, double minSeconds = 0.2) {
  auto t0 = std::chrono::steady_clock::now();
  int n = 0;
  double elapsed = 0.0;
  while (n < minimum || elapsed < minSeconds) {
    step();
    n++;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  return n / elapsed;
}

}  // namespace glimmora_test
