// The scene reader on the lit world of 51 200 triangles (2 MB of text,
// mostly numbers): SoDB::readAll from memory against memchr over the same
// bytes, in the same run, in the thread's CPU time.  Reported: "MB/s" of the reader, "vs_memchr" =
// reader time / memchr time, and "ns_per_byte".
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "BenchSupport.h"
#include "LitWorldText.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoSeparator.h"

namespace {

void BM_ReadLitWorldFromMemory(benchmark::State &state) {
  SoDB::init();
  const std::string text = glimmora_test::litWorldText();
  double readSeconds = 0, memchrSeconds = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const double t0 = glimmora_test::threadSeconds();
    SoInput in;
    in.setBuffer(text.data(), text.size());
    SoSeparator *root = SoDB::readAll(&in);
    const double t1 = glimmora_test::threadSeconds();
    if (root == nullptr) {
      state.SkipWithError("the world did not read");
      return;
    }
    root->ref();
    root->unref();
    // The baseline: every newline found with memchr.
    const double t2 = glimmora_test::threadSeconds();
    size_t lines = 0;
    for (const char *p = text.data(), *end = p + text.size();
         (p = static_cast<const char *>(memchr(p, '\n', size_t(end - p)))) != nullptr; p++)
      lines++;
    benchmark::DoNotOptimize(lines);
    const double t3 = glimmora_test::threadSeconds();
    readSeconds += t1 - t0;
    memchrSeconds += t3 - t2;
    rounds++;
  }
  const double bytes = double(text.size()) * double(rounds);
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["MB/s"] = bytes / readSeconds / 1e6;
  state.counters["ns_per_byte"] = readSeconds / bytes * 1e9;
  state.counters["vs_memchr"] = readSeconds / (memchrSeconds > 0 ? memchrSeconds : 1e-12);
}
BENCHMARK(BM_ReadLitWorldFromMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
