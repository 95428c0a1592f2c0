// Reading a list of 3 million floats (1 million coordinate points) into an
// SoMFFloat through SoInput: ASCII from memory and from a file, binary
// from memory and from a file (also into an SoMFVec3f). Throughput is
// reported as bytes per second of input; the ASCII file read also as
// "vs_memory", its time over the same bytes' from memory in the same run,
// and the binary file reads as "vs_memcpy", their speed over a memcpy of
// the same number of bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SoDB.h"
#include "SoInput.h"
#include "SoMFFloat.h"
#include "SoMFVec3f.h"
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(data.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(asciiText().size()));
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(asciiText().size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MFFloatReadAsciiFile)->Unit(benchmark::kMillisecond);

// The field's binary form behind a binary file header, as a file holds it.
std::string binaryFile(const SoField &field) {
  void *buf = malloc(1024);
  SoOutput out;
  out.setBuffer(buf, 1024, realloc);
  out.setBinary(TRUE);
  out.setStage(SoOutput::WRITE);
  field.writeValue(&out);  // the header comes first
  void *data;
  size_t n;
  out.getBuffer(data, n);
  std::string bytes(static_cast<const char *>(data), n);
  free(data);
  return bytes;
}

// Seconds of the calling thread's CPU for a memcpy of n bytes between two
// buffers already touched (the best of five).
double memcpySeconds(size_t n) {
  std::vector<char> from(n, 1), to(n, 2);
  double best = 0.0;
  for (int i = 0; i < 5; i++) {
    const double t0 = glimmora_test::threadSeconds();
    memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    const double t = glimmora_test::threadSeconds() - t0;
    best = i == 0 || t < best ? t : best;
  }
  return best;
}

// Reads field's binary file into a field of the same type (kept across
// iterations, as a reader that loads one world after another keeps its
// memory) and reports GB/s of the value bytes and the ratio to memcpy.
template <class Field>
void readBinaryFile(benchmark::State &state, const Field &source) {
  glimmora_test::TempDir dir;
  std::string path = dir.path() + "/points.iv";
  const std::string bytes = binaryFile(source);
  glimmora_test::writeFile(path, bytes);
  const size_t valueBytes = static_cast<size_t>(source.getNum()) * sizeof(*source.getValues(0));
  const double copy = memcpySeconds(valueBytes);
  Field f;
  long iterations = 0;
  const double t0 = glimmora_test::threadSeconds();
  for (auto _ : state) {
    FILE *fp = fopen(path.c_str(), "rb");
    SoInput in;
    in.setFilePointer(fp);
    if (!in.isValidFile() || !f.readValue(&in) || f.getNum() != source.getNum()) state.SkipWithError("read failed");
    fclose(fp);
    iterations++;
  }
  const double file = (glimmora_test::threadSeconds() - t0) / double(iterations ? iterations : 1);
  if (!(f == source)) state.SkipWithError("values differ");
  state.counters["GB/s"] = static_cast<double>(valueBytes) / file / 1e9;
  state.counters["memcpy_GB/s"] = static_cast<double>(valueBytes) / copy / 1e9;
  state.counters["vs_memcpy"] = copy / file;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(valueBytes));
}

void BM_MFFloatReadBinaryFile(benchmark::State &state) { readBinaryFile(state, sourceField()); }
BENCHMARK(BM_MFFloatReadBinaryFile)->Unit(benchmark::kMillisecond);

void BM_MFVec3fReadBinaryFile(benchmark::State &state) {
  static SoMFVec3f *points = [] {
    SoMFVec3f *field = new SoMFVec3f;
    field->setValues(0, kFloats / 3, reinterpret_cast<const SbVec3f *>(sourceField().getValues(0)));
    return field;
  }();
  readBinaryFile(state, *points);
}
BENCHMARK(BM_MFVec3fReadBinaryFile)->Unit(benchmark::kMillisecond);

}  // namespace
