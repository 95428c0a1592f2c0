// The read of a large world as the browser does it (WorldReader: the
// parse, the size check and the world's preparation: names, hints,
// bounding boxes) against the toolkit's parse alone (SoDB::readAll) of the
// same bytes, in the same run. The world: the generated ball-and-stick
// protein (NodeHeavyWorldText.h), or the file GLIMMORA_BENCH_WORLD names.
// Reported: "ratio" = the browser's read / the parse alone, and the
// nanoseconds per byte of each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "BrowserTestSupport.h"
#include "NodeHeavyWorldText.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoSeparator.h"
#include "VrmlSeparator.h"
#include "WorldArrival.h"
#include "WorldReader.h"

namespace {

const std::string &worldText() {
  static const std::string text = [] {
    const char *path = getenv("GLIMMORA_BENCH_WORLD");
    if (path == nullptr) return glimmora_test::proteinWorldText();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }();
  return text;
}

// The browser's read of text: parse, weigh, prepare. Its time in seconds,
// 0 when the world was not read.
double browserRead(const std::string &text) {
  const auto t0 = std::chrono::steady_clock::now();
  WorldArrival arrival(WorldArrival::WORLD, SbString("file:/tmp/world.wrl"), SbViewportRegion(640, 480));
  const WorldReader::Result read = WorldReader::read(text.data(), text.size(), FALSE, size_t(1) << 30, TRUE, &arrival);
  const auto t1 = std::chrono::steady_clock::now();
  if (read.scene == nullptr) return 0;
  read.scene->unref();
  return std::chrono::duration<double>(t1 - t0).count();
}

// The toolkit's parse alone.
double parseAlone(const std::string &text) {
  const auto t0 = std::chrono::steady_clock::now();
  SoInput in;
  in.setBuffer(const_cast<char *>(text.data()), text.size());
  SoSeparator *root = SoDB::readAll(&in);
  const auto t1 = std::chrono::steady_clock::now();
  if (root == nullptr) return 0;
  root->ref();
  root->unref();
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_BrowserReadAgainstParse(benchmark::State &state) {
  initBrowserTests();
  const std::string &text = worldText();
  double browser = 0, parse = 0;
  for (auto _ : state) {
    const double b = browserRead(text), p = parseAlone(text);
    if (b == 0 || p == 0) {
      state.SkipWithError("the world did not read");
      return;
    }
    browser += b;
    parse += p;
  }
  const double bytes = double(text.size()) * double(state.iterations());
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["ratio"] = browser / parse;
  state.counters["ns_per_byte"] = browser / bytes * 1e9;
  state.counters["parse_ns_per_byte"] = parse / bytes * 1e9;
}
BENCHMARK(BM_BrowserReadAgainstParse)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
