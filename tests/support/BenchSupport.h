// What the benchmarks that draw share: one private X server for the whole
// program (DISPLAY points at it), a rate measured by repeating a step, and
// the memset baseline measured in the same run.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// Clocks for the rates, in seconds: the wall clock, or the calling
// thread's CPU time (other work on a shared machine does not count; our GL
// renders in the calling thread).
inline double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
inline double threadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Steps per second of the clock: at least minimum steps and minSeconds of
// them.
template <class Step>
double ratePerSecond(Step step, int minimum, double minSeconds = 0.2, double (*clock)() = wallSeconds) {
  double t0 = clock();
  int n = 0;
  double elapsed = 0.0;
  while (n < minimum || elapsed < minSeconds) {
    step();
    n++;
    elapsed = clock() - t0;
  }
  return n / elapsed;
}

inline double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Seconds of one memset of `bytes`, averaged over `reps`: the baseline of
// the benchmarks that fill memory.
// `clock` is wallSeconds or threadSeconds, the clock of the other side.
inline double memsetSeconds(size_t bytes, int reps, double (*clock)() = wallSeconds) {
  std::vector<unsigned char> block(bytes);
  const double t0 = clock();
  for (int i = 0; i < reps; i++) {
    std::memset(block.data(), i, bytes);
    benchmark::ClobberMemory();
  }
  return (clock() - t0) / reps;
}

}  // namespace glimmora_test
