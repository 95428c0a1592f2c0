// Font loading and glyph making, each against a baseline measured in the
// same run: a bare zlib inflate of the same file, and the same glyphs made
// with oversampling.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <chrono>
#include <functional>

#include "flint.h"

namespace {

const char kFile6x13[] = "/usr/share/fonts/X11/misc/6x13.pcf.gz";

double seconds(const std::function<void()> &fn, int runs) {
  double best = 1e30;
  for (int i = 0; i < runs; i++) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  return best;
}

void inflateWhole() {
  gzFile gz = gzopen(kFile6x13, "rb");
  if (!gz) return;
  static char buf[65536];
  while (gzread(gz, buf, sizeof buf) > 0) {
  }
  gzclose(gz);
}

void loadWhole() {
  FLfont *f = __fl_readBitmapFont("6x13", kFile6x13, 13, 0, nullptr, 1);
  if (f) __fl_freefont(f);
}

// Whole load of a misc font, with its ratio to inflating the file alone.
void BM_LoadWhole6x13(benchmark::State &state) {
  double base = seconds(inflateWhole, 20);
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    loadWhole();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["ms"] = total / state.iterations() * 1e3;
  state.counters["ratio_to_inflate"] = total / state.iterations() / base;
}
BENCHMARK(BM_LoadWhole6x13)->Unit(benchmark::kMillisecond);

}  // namespace
