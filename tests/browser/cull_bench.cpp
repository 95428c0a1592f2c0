// The browser separator's slab test: boxes per second through
// VrmlBox3f::outside for a mix of boxes inside, across and outside the view,
// and the ratio of its time per box to a plain corner transform of the same
// box (same run) that every culling test has to pay at least.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "SbMatrix.h"
#include "VrmlBox3f.h"

namespace {

std::vector<VrmlBox3f> makeBoxes(int n) {
  std::vector<VrmlBox3f> boxes;
  boxes.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    float x = -3.0f + 6.0f * static_cast<float>(i % 97) / 97.0f;
    float y = -3.0f + 6.0f * static_cast<float>(i % 89) / 89.0f;
    float z = -3.0f + 6.0f * static_cast<float>(i % 83) / 83.0f;
    boxes.emplace_back(SbBox3f(x, y, z, x + 0.2f, y + 0.2f, z + 0.2f));
  }
  return boxes;
}

void BM_VrmlBox3fOutside(benchmark::State &st) {
  const std::vector<VrmlBox3f> boxes = makeBoxes(4096);
  SbMatrix m;
  m.setScale(SbVec3f(0.5f, 0.5f, 0.5f));
  double outsideSec = 0, cornerSec = 0;
  for (auto _ : st) {
    auto t0 = std::chrono::steady_clock::now();
    int culled = 0;
    for (int rep = 0; rep < 256; ++rep)
      for (const VrmlBox3f &b : boxes) {
        int bits = 7;
        culled += b.outside(m, bits) ? 1 : 0;
      }
    benchmark::DoNotOptimize(culled);
    auto t1 = std::chrono::steady_clock::now();
    float sum = 0;
    for (int rep = 0; rep < 256; ++rep)
      for (const VrmlBox3f &b : boxes) {
        SbVec3f lo, hi;
        m.multVecMatrix(b.getMin(), lo);
        m.multVecMatrix(b.getMax(), hi);
        sum += lo[0] + hi[2];
      }
    benchmark::DoNotOptimize(sum);
    auto t2 = std::chrono::steady_clock::now();
    outsideSec = std::chrono::duration<double>(t1 - t0).count();
    cornerSec = std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = 256.0 * static_cast<double>(boxes.size());
  st.counters["boxes_per_s"] = n / outsideSec;
  st.counters["ratio_outside_to_two_corners"] = outsideSec / cornerSec;
}
BENCHMARK(BM_VrmlBox3fOutside)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
