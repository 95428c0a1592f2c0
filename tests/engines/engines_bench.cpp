// Throughput of engines writing a million values into a connected field,
// each against a plain loop computing the same into a std::vector in the
// same run (counter "vs_plain": engine time / plain time), and the heap
// allocations of an evaluation (counter "allocs/eval": operator new calls
// per evaluation, whatever its number of values).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "../base/CountingAllocator.h"
#include "SbVec3f.h"
#include "SoCalculator.h"
#include "SoComposeVec3f.h"
#include "SoDB.h"
#include "SoMFFloat.h"
#include "SoMFVec3f.h"
#include "SoSFTrigger.h"

namespace {

const int kValues = 1000000;

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The inputs 0, 1, 2, ... of one million values.
void fillInput(SoMFFloat &f, float scale) {
  f.setNum(kValues);
  float *v = f.startEditing();
  for (int i = 0; i < kValues; i++) v[i] = scale * static_cast<float>(i);
  f.finishEditing();
}

// The best time of a few runs of a plain loop.
template <class Loop>
double plainSeconds(Loop loop) {
  double best = 1e30;
  for (int r = 0; r < 5; r++) {
    auto t0 = std::chrono::steady_clock::now();
    loop();
    const double t = secondsSince(t0);
    if (t < best) best = t;
  }
  return best;
}

// Times evaluations of the engine that feeds output (an input change, then
// a read), then the plain loop, and sets the counters.
template <class Field, class Loop>
void measure(benchmark::State &state, SoMFFloat &input, const Field &output, Loop plainLoop) {
  output.getNum();
  long evaluations = 0;
  counting_allocator::allocations = 0;
  counting_allocator::counting = true;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    input.set1Value(0, input[0]);
    output.getNum();
    evaluations++;
  }
  const double engine = secondsSince(t0) / static_cast<double>(evaluations);
  counting_allocator::counting = false;
  state.counters["allocs/eval"] =
      static_cast<double>(counting_allocator::allocations) / static_cast<double>(evaluations);
  state.counters["vs_plain"] = engine / plainSeconds(plainLoop);
  state.counters["values/s"] =
      benchmark::Counter(static_cast<double>(kValues) * static_cast<double>(evaluations), benchmark::Counter::kIsRate);
}

void BM_ComposeVec3fMillion(benchmark::State &state) {
  SoDB::init();
  SoComposeVec3f *e = new SoComposeVec3f;
  e->ref();
  fillInput(e->x, 1.0f);
  fillInput(e->y, 2.0f);
  fillInput(e->z, 3.0f);
  SoMFVec3f out;
  out.connectFrom(&e->vector);
  const float *x = e->x.getValues(0), *y = e->y.getValues(0), *z = e->z.getValues(0);
  std::vector<SbVec3f> plain;
  measure(state, e->x, out, [&] {
    plain.assign(kValues, SbVec3f(0, 0, 0));
    for (int i = 0; i < kValues; i++) plain[static_cast<size_t>(i)] = SbVec3f(x[i], y[i], z[i]);
    benchmark::DoNotOptimize(plain.data());
    benchmark::ClobberMemory();
  });
  out.disconnect();
  e->unref();
}
BENCHMARK(BM_ComposeVec3fMillion)->Unit(benchmark::kMillisecond);

// "oa = a * b + c": values/s counts indices.
void BM_CalculatorMillion(benchmark::State &state) {
  SoDB::init();
  SoCalculator *calc = new SoCalculator;
  calc->ref();
  fillInput(calc->a, 1.0f);
  fillInput(calc->b, 0.5f);
  fillInput(calc->c, 2.0f);
  calc->expression.setValue("oa = a * b + c");
  SoMFFloat out;
  out.connectFrom(&calc->oa);
  const float *a = calc->a.getValues(0), *b = calc->b.getValues(0), *c = calc->c.getValues(0);
  std::vector<float> plain;
  measure(state, calc->a, out, [&] {
    plain.assign(kValues, 0.0f);
    for (int i = 0; i < kValues; i++) plain[static_cast<size_t>(i)] = a[i] * b[i] + c[i];
    benchmark::DoNotOptimize(plain.data());
    benchmark::ClobberMemory();
  });
  out.disconnect();
  calc->unref();
}
BENCHMARK(BM_CalculatorMillion)->Unit(benchmark::kMillisecond);

}  // namespace
