// The frame-rate governor's two timing callbacks, which run around every
// render of the world: one start/finish pair in a still window against the
// traversal of an empty callback node by the same render action in the
// same run (counter "ratio_to_empty_callback"), and the heap allocations
// of a pair (counter "allocs_per_pair", which should be 0). A pair should
// cost 0.5 us or less.
#include <benchmark/benchmark.h>

// Before the X headers, whose macros the test framework does not stand.
#include "../xt/XtTestSupport.h"

#include "../base/CountingAllocator.h"
#include "BrowserBenchSupport.h"
#include "SoCallback.h"
#include "SoGLRenderAction.h"
#include "SoXt.h"
#include "TestFiles.h"
#include "VRML.h"
#include "VrmlViewer.h"

namespace {

void noOp(void *, SoAction *) {}

void BM_TimerCallbackPairVsEmptyCallbackTraversal(benchmark::State &state) {
  Widget top = glimmora_test::startBrowserToolkit();
  if (top == nullptr) {
    state.SkipWithError("no X server");
    return;
  }
  // A window without widgets: no viewer, no world, not moving. Its
  // preferences file goes to a home of its own.
  static glimmora_test::TempDir home;
  static VrmlViewer *window = [&] {
    setenv("HOME", home.path().c_str(), 1);
    return new VrmlViewer(top, "bench", TRUE, FALSE);
  }();
  SoGLRenderAction render(SbViewportRegion(64, 64));
  SoCallback *empty = new SoCallback;
  empty->ref();
  empty->setCallback(noOp, nullptr);

  const int pairs = 200000;
  double pairSeconds = 0, emptySeconds = 0;
  long allocations = 0;
  int runs = 0;
  for (auto _ : state) {
    counting_allocator::allocations = 0;
    counting_allocator::counting = true;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < pairs; i++) {
      FrameGovernor::startRenderCB(&window->getGovernor(), &render);
      FrameGovernor::finishRenderCB(&window->getGovernor(), &render);
    }
    pairSeconds += glimmora_test::secondsSince(t0);
    counting_allocator::counting = false;
    allocations += counting_allocator::allocations;

    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < pairs / 10; i++) render.apply(empty);
    emptySeconds += glimmora_test::secondsSince(t0) * 10;
    runs++;
  }
  empty->unref();
  const double perPair = pairSeconds / (double(runs) * pairs);
  const double perEmpty = emptySeconds / (double(runs) * pairs);
  state.counters["us_per_pair"] = perPair * 1e6;
  state.counters["us_per_empty_callback_traversal"] = perEmpty * 1e6;
  state.counters["ratio_to_empty_callback"] = perPair / perEmpty;
  state.counters["allocs_per_pair"] = double(allocations) / (double(runs) * pairs);
}
BENCHMARK(BM_TimerCallbackPairVsEmptyCallbackTraversal)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
