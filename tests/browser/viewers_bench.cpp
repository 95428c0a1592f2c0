// Walk steps with a redraw each, at 400x300 over an empty world: the walk
// viewer with its built-in dashboard against the same viewer without it,
// in the same run. The frames per second with the dashboard should stay
// at 25 or more.
#include <benchmark/benchmark.h>

// Before the X headers, whose macros the test framework does not stand.
#include "../xt/XtTestSupport.h"

#include "SoDB.h"
#include "SoSeparator.h"
#include "SoXt.h"
#include "VRML.h"
#include "VRMLWalkViewer.h"
#include "BrowserBenchSupport.h"

namespace {

class Walker : public VRMLWalkViewer {
 public:
  explicit Walker(bool dashboard) : VRMLWalkViewer(nullptr, "walk", TRUE, SoXtViewer::CAMERA_IN_VIEWER) {
    setSize(SbVec2s(400, 300));
    setBorder(FALSE);
    setSceneGraph(new SoSeparator);
    setDashboardEnabled(FALSE);
    if (dashboard) setDashboardEnabled(TRUE);
    show();
    xttest::runUntil([&] { return getNormalWindow() != 0 && getNormalContext() != nullptr && isVisible(); }, 5000);
  }
  // One step of walking forward, then the redraw it causes, shown.
  void step() {
    dollyCamera(0.01f);
    redraw();
    XSync(SoXt::getDisplay(), False);
  }
};

void BM_WalkStepsWithDashboardVsWithout(benchmark::State &state) {
  if (glimmora_test::startBrowserToolkit() == nullptr) {
    state.SkipWithError("no X server");
    return;
  }
  Walker with(true), without(false);
  double withRate = 0.0, withoutRate = 0.0;
  int runs = 0;
  for (auto _ : state) {
    withRate += glimmora_test::ratePerSecond([&] { with.step(); }, 10);
    withoutRate += glimmora_test::ratePerSecond([&] { without.step(); }, 10);
    runs++;
  }
  withRate /= runs;
  withoutRate /= runs;
  state.counters["frames_per_s_with_dashboard"] = withRate;
  state.counters["frames_per_s_without"] = withoutRate;
  state.counters["ratio_to_without"] = withRate / withoutRate;
}
BENCHMARK(BM_WalkStepsWithDashboardVsWithout)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
