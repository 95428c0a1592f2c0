// Redraws of an empty scene in a 400x400 render area against bare
// glClear + glXSwapBuffers on the same window, in the same run.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <chrono>
#include <cstdlib>

#include "SoSeparator.h"
#include "SoXt.h"
#include "SoXtRenderArea.h"
#include "BenchSupport.h"

namespace {

// tried makes a failed start final: later calls answer null at once instead of starting the server
// again.
Widget startToolkit() {
  static Widget top = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (glimmora_test::startBenchServer()) top = SoXt::init("bench", "Bench");
  }
  return top;
}

// Handles events until the render area has drawn once.
void settle(SoXtRenderArea &area) {
  XtAppContext ctx = SoXt::getAppContext();
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    // The round trip brings events the server has already generated into Xlib's queue, where the
    // check below finds them.
    XSync(SoXt::getDisplay(), False);
    // Tests for X events alone, so XtAppNextEvent has one to return and does not block past the
    // five-second limit.
    while (XtAppPending(ctx) & XtIMXEvent) {
      XEvent ev;
      XtAppNextEvent(ctx, &ev);
      SoXt::dispatchEvent(&ev);
    }
    if (area.getNormalWindow() != 0 && area.getNormalContext() != nullptr && area.isVisible()) return;
  }
}

class Redraw : public SoXtRenderArea {
 public:
  Redraw() : SoXtRenderArea(nullptr, "bench") {}
};

void BM_RenderAreaRedrawVsBareClearSwap(benchmark::State &state) {
  if (startToolkit() == nullptr) {
    state.SkipWithError("no X server");
    return;
  }
  Redraw area;
  area.setSceneGraph(new SoSeparator);
  area.show();
  settle(area);
  Display *dpy = SoXt::getDisplay();
  Window win = area.getNormalWindow();
  GLXContext ctx = area.getNormalContext();
  using clock = std::chrono::steady_clock;
  const int rounds = 20;
  double areaSeconds = 0, bareSeconds = 0;
  long frames = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    for (int i = 0; i < rounds; i++) area.render();
    // Waiting for the server charges the requests of these rounds to this half; without it they
    // would run into the bare half's time.
    XSync(dpy, False);
    auto t1 = clock::now();
    for (int i = 0; i < rounds; i++) {
      glXMakeCurrent(dpy, win, ctx);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glXSwapBuffers(dpy, win);
    }
    XSync(dpy, False);
    auto t2 = clock::now();
    areaSeconds += std::chrono::duration<double>(t1 - t0).count();
    bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    // Both halves draw the same number of frames, so the ratio comes down to bareSeconds /
    // areaSeconds: 2 s in the render area against 1 s bare gives 0.5.
    frames += rounds;
  }
  double areaRate = frames / areaSeconds;
  double bareRate = frames / bareSeconds;
  state.counters["redraws_per_s"] = areaRate;
  state.counters["bare_clear_swap_per_s"] = bareRate;
  state.counters["ratio_to_bare"] = areaRate / bareRate;
}
BENCHMARK(BM_RenderAreaRedrawVsBareClearSwap)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
