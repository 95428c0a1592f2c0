// The scene reader, in the thread's CPU time:
// - the lit world of 51 200 triangles (2 MB of text, mostly numbers) from
//   memory, against memchr over the same bytes in the same run ("MB/s",
//   "ns_per_byte", "vs_memchr" = reader time / memchr time);
// - the same bytes through a pipe, against the read from memory in the same
//   run ("vs_memory");
// - node-heavy worlds from memory (100 000 separators of a material, a
//   translation and a sphere; a ball-and-stick protein of 100 000 atoms and
//   40 000 bonds), with "ns_per_byte", "vs_memchr" and "ns_per_node";
// - the same node-heavy worlds from a file and through a pipe, with
//   "ns_per_byte" and "ns_per_node";
// - a world of named translations, each connected to the one before, at
//   two sizes: "per_name_ratio" = time per name of the larger over the
//   smaller, about 1 when reading is linear in the names.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "BenchSupport.h"
#include "LitWorldText.h"
#include "NodeHeavyWorldText.h"
#include "PipeInput.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoSeparator.h"

namespace {

// Seconds of one memchr pass over the text (every newline found).
double memchrSeconds(const std::string &text) {
  const double t0 = glimmora_test::threadSeconds();
  size_t lines = 0;
  for (const char *p = text.data(), *end = p + text.size();
       (p = static_cast<const char *>(memchr(p, '\n', size_t(end - p)))) != nullptr; p++)
    lines++;
  benchmark::DoNotOptimize(lines);
  return glimmora_test::threadSeconds() - t0;
}

// Seconds to read the text from memory (and to release the world after,
// not counted); 0 when it does not read.
double readSeconds(const std::string &text) {
  const double t0 = glimmora_test::threadSeconds();
  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoSeparator *root = SoDB::readAll(&in);
  const double t1 = glimmora_test::threadSeconds();
  if (root == nullptr) return 0;
  root->ref();
  root->unref();
  return t1 - t0;
}

// Seconds to read the text from a pipe that another thread fills (the
// reading thread's time only).
double pipeSeconds(const std::string &text) {
  return glimmora_test::readThroughPipe(
      text, false,
      [](SoInput &in) {
        const double t0 = glimmora_test::threadSeconds();
        SoSeparator *root = SoDB::readAll(&in);
        const double seconds = glimmora_test::threadSeconds() - t0;
        if (root == nullptr) return 0.0;
        root->ref();
        root->unref();
        return seconds;
      },
      0.0);
}

// Seconds to read the text from a temporary file (made, and removed,
// outside the time); 0 when it does not read.
double fileSeconds(const std::string &text) {
  char path[] = "/tmp/glimmora-reader-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  double seconds = 0;
  if (done == text.size()) {
    const double t0 = glimmora_test::threadSeconds();
    SoInput in;
    SoSeparator *root = in.openFile(path) ? SoDB::readAll(&in) : nullptr;
    const double t1 = glimmora_test::threadSeconds();
    if (root != nullptr) {
      root->ref();
      root->unref();
      seconds = t1 - t0;
    }
  }
  unlink(path);
  return seconds;
}

// Reads the text from memory once per round, against a memchr pass over it
// in the same round: sets the bytes processed and the counters
// "ns_per_byte" and "vs_memchr"; the reading seconds of all rounds (0 when
// the world did not read).
double readAgainstMemchr(benchmark::State &state, const std::string &text) {
  double reading = 0, scanning = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const double r = readSeconds(text);
    if (r == 0) {
      state.SkipWithError("the world did not read");
      return 0;
    }
    reading += r;
    scanning += memchrSeconds(text);
    rounds++;
  }
  const double bytes = double(text.size()) * double(rounds);
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["ns_per_byte"] = reading / bytes * 1e9;
  state.counters["vs_memchr"] = reading / (scanning > 0 ? scanning : 1e-12);
  return reading;
}

void BM_ReadLitWorldFromMemory(benchmark::State &state) {
  SoDB::init();
  const std::string text = glimmora_test::litWorldText();
  const double reading = readAgainstMemchr(state, text);
  if (reading > 0) state.counters["MB/s"] = double(text.size()) * double(state.iterations()) / reading / 1e6;
}
BENCHMARK(BM_ReadLitWorldFromMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReadLitWorldThroughAPipe(benchmark::State &state) {
  SoDB::init();
  const std::string text = glimmora_test::litWorldText();
  double piped = 0, fromMemory = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const double p = pipeSeconds(text), m = readSeconds(text);
    if (p == 0 || m == 0) {
      state.SkipWithError("the world did not read");
      return;
    }
    piped += p;
    fromMemory += m;
    rounds++;
  }
  const double bytes = double(text.size()) * double(rounds);
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["ns_per_byte"] = piped / bytes * 1e9;
  state.counters["vs_memory"] = piped / fromMemory;
}
BENCHMARK(BM_ReadLitWorldThroughAPipe)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A node-heavy world from memory: arg 0 the separators of material,
// translation and sphere, arg 1 the protein.
void BM_ReadNodeHeavyWorld(benchmark::State &state) {
  SoDB::init();
  const bool protein = state.range(0) == 1;
  const std::string text = protein ? glimmora_test::proteinWorldText() : glimmora_test::nodeHeavyWorldText();
  const double nodes = protein ? 4.0 * 140000 : 4.0 * 100000;
  state.SetLabel(protein ? "protein" : "separators");
  const double reading = readAgainstMemchr(state, text);
  if (reading > 0) state.counters["ns_per_node"] = reading / (nodes * double(state.iterations())) * 1e9;
}
BENCHMARK(BM_ReadNodeHeavyWorld)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The node-heavy worlds from a file and through a pipe: the first argument
// 0 the separators, 1 the protein; the second 0 a file, 1 a pipe.
void BM_ReadNodeHeavyWorldFromASource(benchmark::State &state) {
  SoDB::init();
  const bool protein = state.range(0) == 1, piped = state.range(1) == 1;
  const std::string text = protein ? glimmora_test::proteinWorldText() : glimmora_test::nodeHeavyWorldText();
  const double nodes = protein ? 4.0 * 140000 : 4.0 * 100000;
  state.SetLabel(std::string(protein ? "protein" : "separators") + (piped ? ", pipe" : ", file"));
  double reading = 0;
  for (auto _ : state) {
    const double r = piped ? pipeSeconds(text) : fileSeconds(text);
    if (r == 0) {
      state.SkipWithError("the world did not read");
      return;
    }
    reading += r;
  }
  const double bytes = double(text.size()) * double(state.iterations());
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["ns_per_byte"] = reading / bytes * 1e9;
  state.counters["ns_per_node"] = reading / (nodes * double(state.iterations())) * 1e9;
}
BENCHMARK(BM_ReadNodeHeavyWorldFromASource)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// Named translations, each field connected to the one before: 20 000 and
// 80 000 of them.
void BM_ReadConnectedNames(benchmark::State &state) {
  SoDB::init();
  const std::string small = glimmora_test::connectedNamesText(20000);
  const std::string large = glimmora_test::connectedNamesText(80000);
  double smallSeconds = 0, largeSeconds = 0;
  for (auto _ : state) {
    const double s = readSeconds(small), l = readSeconds(large);
    if (s == 0 || l == 0) {
      state.SkipWithError("the world did not read");
      return;
    }
    smallSeconds += s;
    largeSeconds += l;
  }
  state.counters["per_name_ratio"] = (largeSeconds / 80000) / (smallSeconds / 20000);
  state.counters["us_per_name"] = largeSeconds / 80000 / double(state.iterations()) * 1e6;
}
BENCHMARK(BM_ReadConnectedNames)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
