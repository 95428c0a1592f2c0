// Reading a list of 3 million floats (1 million coordinate points) into an
// SoMFFloat through SoInput: ASCII from memory and from a file, binary
// from memory. Throughput is reported as bytes per second of input; the
// file read also as "vs_memory", its time over the same bytes' from memory
// in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "SoDB.h"
#include "SoInput.h"
#include "SoMFFloat.h"
#include "SoOutput.h"
#include "BenchSupport.h"
#include "TestFiles.h"

namespace {

const int kFloats = 3 * 1000 * 1000;

// Coordinates as a scene file writes them: "%g", four to a line.
SoMFFloat &sourceField() {
  static SoMFFloat *f = [] {
    SoDB::init();
    SoMFFloat *field = new SoMFFloat;
    float *v = static_cast<float *>(malloc(sizeof(float) * kFloats));
    unsigned seed = 12345;
    for (int i = 0; i < kFloats; i++) {
      seed = seed * 1103515245u + 12345u;
      v[i] = static_cast<float>(static_cast<int>(seed >> 8) % 2000000 - 1000000) / 1000.0f;
    }
    field->setValues(0, kFloats, v);
    free(v);
    return field;
  }();
  return *f;
}

std::string written(bool binary) {
  void *buf = malloc(1024);
  SoOutput out;
  out.setBuffer(buf, 1024, realloc);
  out.setBinary(binary);
  out.setStage(SoOutput::WRITE);
  sourceField().writeValue(&out);
  void *data;
  size_t n;
  out.getBuffer(data, n);
  std::string text(static_cast<const char *>(data), n);
  free(data);
  return text;
}

const std::string &asciiText() {
  static const std::string text = written(false);
  return text;
}

const std::string &binaryData() {
  static const std::string data = written(true);
  return data;
}

void readFromMemory(benchmark::State &state, const std::string &data) {
  SoMFFloat f;
  for (auto _ : state) {
    SoInput in;
    in.setBuffer(data.data(), data.size());
    if (!f.readValue(&in) || f.getNum() != kFloats) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(f.getValues(0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
  state.counters["MB/s"] = benchmark::Counter(
      static_cast<double>(data.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_MFFloatReadAsciiMemory(benchmark::State &state) { readFromMemory(state, asciiText()); }
BENCHMARK(BM_MFFloatReadAsciiMemory)->Unit(benchmark::kMillisecond);

void BM_MFFloatReadBinaryMemory(benchmark::State &state) { readFromMemory(state, binaryData()); }
BENCHMARK(BM_MFFloatReadBinaryMemory)->Unit(benchmark::kMillisecond);

void BM_MFFloatReadAsciiFile(benchmark::State &state) {
  glimmora_test::TempDir dir;
  std::string path = dir.path() + "/points.iv";
  glimmora_test::writeFile(path, asciiText());
  SoMFFloat f;
  // The baseline: the same bytes read from memory in this run (the best of
  // three); both sides in the calling thread's CPU time, kernel time of
  // the file's reads included.
  double memory = 0.0;
  for (int i = 0; i < 3; i++) {
    const double t0 = glimmora_test::threadSeconds();
    SoInput in;
    in.setBuffer(asciiText().data(), asciiText().size());
    if (!f.readValue(&in) || f.getNum() != kFloats) state.SkipWithError("read failed");
    const double t = glimmora_test::threadSeconds() - t0;
    memory = i == 0 || t < memory ? t : memory;
  }
  long iterations = 0;
  const double t0 = glimmora_test::threadSeconds();
  for (auto _ : state) {
    FILE *fp = fopen(path.c_str(), "r");
    SoInput in;
    in.setFilePointer(fp);
    if (!f.readValue(&in) || f.getNum() != kFloats) state.SkipWithError("read failed");
    fclose(fp);
    iterations++;
  }
  const double file = (glimmora_test::threadSeconds() - t0) / double(iterations ? iterations : 1);
  state.counters["vs_memory"] = file / memory;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(asciiText().size()));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(asciiText().size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MFFloatReadAsciiFile)->Unit(benchmark::kMillisecond);

}  // namespace
