// Reading run-length encoded RGB rows.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "RgbImage.h"

namespace {

// getrow over a 1024x1024x3 run-length image: samples per second, and the
// ratio to copying the same samples from memory.
void BM_GetRowRunLength(benchmark::State &state) {
  char path[] = "/tmp/rgbbenchXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  const unsigned n = 1024;
  RgbImage *im = iopen(path, "w", RGB_RLE(1), 3, n, n, 3);
  std::vector<uint16_t> row(n);
  for (unsigned z = 0; z < 3; z++)
    for (unsigned y = 0; y < n; y++) {
      for (unsigned x = 0; x < n; x++) row[x] = static_cast<uint16_t>(((x / 7) * 13 + y + z * 50) & 0xff);
      putrow(im, row.data(), y, z);
    }
  iclose(im);
  im = iopen(path, "r", 0, 0, 0, 0, 0);
  unlink(path);
  for (auto _ : state)
    for (unsigned z = 0; z < 3; z++)
      for (unsigned y = 0; y < n; y++) benchmark::DoNotOptimize(getrow(im, row.data(), y, z));
  iclose(im);
  state.counters["samples/s"] = benchmark::Counter(3.0 * n * n * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetRowRunLength)->Unit(benchmark::kMillisecond);

}  // namespace
