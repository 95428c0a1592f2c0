// Loading a 2 MB local world into the main window (loadURLData until the
// world is in place under the common root, before its first render) against
// SoDB::readAll of the same bytes from memory, in the same run. Reported:
// "ratio" = load time / readAll time (the browser's goal is at most 1.3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BrowserTestSupport.h"
#include "EventPump.h"
#include "RequestQueue.h"
#include "SoDB.h"
#include "SoInput.h"
#include "SoSeparator.h"
#include "SoXt.h"
#include "TestFiles.h"
#include "VrmlViewer.h"
#include "WorldSession.h"
#include "XvfbServer.h"

namespace {

// About 2 MB of scene text: faces over a grid of points.
std::string bigWorld() {
  std::string s = "#VRML V1.0 ascii\nSeparator {\n  Coordinate3 { point [\n";
  char line[96];
  const int n = 200;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      snprintf(line, sizeof line, "    %.4f %.4f %.4f,\n", i * 0.01, j * 0.01, (i * j % 17) * 0.001);
      s += line;
    }
  s += "  ] }\n  IndexedFaceSet { coordIndex [\n";
  for (int i = 0; i + 1 < n; i++)
    for (int j = 0; j + 1 < n; j++) {
      snprintf(line, sizeof line, "    %d, %d, %d, %d, -1,\n", i * n + j, i * n + j + 1, (i + 1) * n + j + 1,
               (i + 1) * n + j);
      s += line;
    }
  s += "  ] }\n}\n";
  return s;
}

struct Setup {
  glimmora_test::XvfbServer xvfb;
  glimmora_test::TempDir dir;
  VrmlViewer *window = nullptr;
  std::string text, path;

  Setup() {
    if (getenv("DISPLAY") == nullptr || getenv("GLIMMORA_BENCH_OWN_X") != nullptr) {
      if (!xvfb.start()) return;
      setenv("DISPLAY", xvfb.display().c_str(), 1);
    }
    setenv("HOME", dir.path().c_str(), 1);
    Widget shell = SoXt::init("glimmora", "Glimmora");
    if (shell == nullptr) return;
    initBrowserTests();
    window = new VrmlViewer(shell, nullptr, TRUE);
    viewer = window;
    window->preferences.tmpDir = dir.path().c_str();
    window->show();
    SoXt::show(shell);
    glimmora_pump::pumpFor(200);
    text = bigWorld();
    path = dir.file("big.wrl");
    glimmora_test::writeFile(path, text);
  }
};

Setup &setup() {
  static Setup s;
  return s;
}

void BM_LoadWorldAgainstReadAll(benchmark::State &state) {
  Setup &s = setup();
  if (s.window == nullptr) {
    state.SkipWithError("no display");
    return;
  }
  const std::string url = "file:" + s.path;
  double loadSeconds = 0.0, readSeconds = 0.0;
  for (auto _ : state) {
    // The browser: fetch, decode, read, resolve, hints; not the render.
    auto t0 = std::chrono::steady_clock::now();
    s.window->loadURLData(s.path.c_str(), url.c_str());
    glimmora_pump::pumpUntil([&] { return s.window->getSession().getQueue()->getRequests().getLength() == 0; }, 120);
    auto t1 = std::chrono::steady_clock::now();
    if (s.window->getScene() == nullptr) {
      state.SkipWithError("the world did not load");
      break;
    }
    // The toolkit's reader on the same bytes.
    SoInput in;
    in.setBuffer(const_cast<char *>(s.text.data()), s.text.size());
    SoSeparator *root = SoDB::readAll(&in);
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(root);
    if (root != nullptr) {
      root->ref();
      root->unref();
    }
    loadSeconds += std::chrono::duration<double>(t1 - t0).count();
    readSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    state.PauseTiming();
    glimmora_pump::pumpFor(50);  // the render of the loaded world, untimed
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(s.text.size());
  state.counters["ratio"] = readSeconds > 0.0 ? loadSeconds / readSeconds : 0.0;
}
BENCHMARK(BM_LoadWorldAgainstReadAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
