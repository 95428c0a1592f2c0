// The normal generator on flat grids of 64 x 64 and 256 x 256
// quadrilaterals: points per second, and the time per point on the large
// grid against the small one (same run), which stays near 1 when finding
// coincident vertices is near linear.
#include <benchmark/benchmark.h>

#include <chrono>

#include "SoNormalGenerator.h"

namespace {

double secondsPerPoint(int n, int repeats) {
  double total = 0;
  for (int r = 0; r < repeats; r++) {
    auto t0 = std::chrono::steady_clock::now();
    SoNormalGenerator gen(n * n * 4);
    for (int y = 0; y < n; y++)
      for (int x = 0; x < n; x++) {
        gen.beginPolygon();
        gen.polygonVertex(SbVec3f(float(x), float(y), 0));
        gen.polygonVertex(SbVec3f(float(x + 1), float(y), 0));
        gen.polygonVertex(SbVec3f(float(x + 1), float(y + 1), 0));
        gen.polygonVertex(SbVec3f(float(x), float(y + 1), 0));
        gen.endPolygon();
      }
    gen.generate(0.5f);
    benchmark::DoNotOptimize(gen.getNormals());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  return total / repeats / (double(n) * n * 4);
}

void BM_NormalGeneratorGrids(benchmark::State &st) {
  double small = 0, large = 0;
  for (auto _ : st) {
    small = secondsPerPoint(64, 16);
    large = secondsPerPoint(256, 1);
  }
  st.counters["points_per_s_64"] = 1.0 / small;
  st.counters["points_per_s_256"] = 1.0 / large;
  st.counters["ratio_256_to_64"] = large / small;
}
BENCHMARK(BM_NormalGeneratorGrids)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
