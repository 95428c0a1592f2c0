// Counting the worlds that arrive for the inlines of a world on display: a
// world of 10 000 cubes whose 500 inlines name one URL, each handed a
// world of two cubes. The count kept with the world (SceneSize::World:
// each arrival counted alone) against counting the whole world again for
// each arrival (SceneSize::withinLimit), in the same run. Reported:
// "ratio" = kept / whole (below 1: the kept count is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "SceneSize.h"
#include "SoSeparator.h"
#include "WWWInline.h"

namespace {

void BM_InlineArrivalsCountedAlone(benchmark::State &state) {
  initBrowserTests();
  std::string text = "#VRML V1.0 ascii\nSeparator {\n";
  for (int i = 0; i < 10000; i++)
    text += "Separator { Translation { translation " + std::to_string(i % 100) + " " + std::to_string(i / 100) +
            " 0 } Cube { } }\n";
  for (int i = 0; i < 500; i++) text += "Separator { DEF I" + std::to_string(i) + " WWWInline { name \"a.wrl\" } }\n";
  SoSeparator *world = readBrowserScene(text + "}\n");
  SoSeparator *data = readBrowserScene("#VRML V1.0 ascii\nSeparator { Cube { } Translation { } Cube { } }\n");
  if (world == nullptr || data == nullptr) {
    state.SkipWithError("the worlds were not read");
    return;
  }
  std::vector<SoNode *> inlines;
  for (int i = 0; i < 500; i++) inlines.push_back(SoNode::getByName(("I" + std::to_string(i)).c_str()));
  double keptSeconds = 0.0, wholeSeconds = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    SceneSize::World kept;
    bool all = true;
    for (SoNode *in : inlines) all = SceneSize::accepted(kept.admit(world, in, data, 100)) && all;
    const auto t1 = std::chrono::steady_clock::now();
    for (SoNode *in : inlines) all = SceneSize::withinLimit(world, in, data) && all;
    const auto t2 = std::chrono::steady_clock::now();
    if (!all) {
      state.SkipWithError("an arrival was refused");
      break;
    }
    keptSeconds += std::chrono::duration<double>(t1 - t0).count();
    wholeSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["ratio"] = wholeSeconds > 0.0 ? keptSeconds / wholeSeconds : 0.0;
  data->unref();
  world->unref();
}
BENCHMARK(BM_InlineArrivalsCountedAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
