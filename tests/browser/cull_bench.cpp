// The browser separator's slab test: boxes per second through
// VrmlBox3f::outside for a mix of boxes inside, across and outside the view,
// and the ratio of its time per box to a plain corner transform of the same
// box (same run) that every culling test has to pay at least. Then whole
// renders of 4096 cubes, each in its own separator, nine in ten off
// screen, with culling ON against AUTO (no culling) in the same run, in a
// 64 x 64 window on a private X server.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "SbMatrix.h"
#include "SoDB.h"
#include "SoGLRenderAction.h"
#include "SoInput.h"
#include "SoSeparator.h"
#include "VRML.h"
#include "VrmlBox3f.h"
#include "BenchSupport.h"

namespace {

std::vector<VrmlBox3f> makeBoxes(int n) {
  std::vector<VrmlBox3f> boxes;
  boxes.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    float x = -3.0f + 6.0f * static_cast<float>(i % 97) / 97.0f;
    float y = -3.0f + 6.0f * static_cast<float>(i % 89) / 89.0f;
    float z = -3.0f + 6.0f * static_cast<float>(i % 83) / 83.0f;
    boxes.emplace_back(SbBox3f(x, y, z, x + 0.2f, y + 0.2f, z + 0.2f));
  }
  return boxes;
}

void BM_VrmlBox3fOutside(benchmark::State &st) {
  const std::vector<VrmlBox3f> boxes = makeBoxes(4096);
  SbMatrix m;
  m.setScale(SbVec3f(0.5f, 0.5f, 0.5f));
  double outsideSec = 0, cornerSec = 0;
  for (auto _ : st) {
    auto t0 = std::chrono::steady_clock::now();
    int culled = 0;
    for (int rep = 0; rep < 256; ++rep)
      for (const VrmlBox3f &b : boxes) {
        int bits = 7;
        culled += b.outside(m, bits) ? 1 : 0;
      }
    benchmark::DoNotOptimize(culled);
    auto t1 = std::chrono::steady_clock::now();
    float sum = 0;
    for (int rep = 0; rep < 256; ++rep)
      for (const VrmlBox3f &b : boxes) {
        SbVec3f lo, hi;
        m.multVecMatrix(b.getMin(), lo);
        m.multVecMatrix(b.getMax(), hi);
        sum += lo[0] + hi[2];
      }
    benchmark::DoNotOptimize(sum);
    auto t2 = std::chrono::steady_clock::now();
    outsideSec = std::chrono::duration<double>(t1 - t0).count();
    cornerSec = std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = 256.0 * static_cast<double>(boxes.size());
  st.counters["boxes_per_s"] = n / outsideSec;
  st.counters["ratio_outside_to_two_corners"] = outsideSec / cornerSec;
}
BENCHMARK(BM_VrmlBox3fOutside)->Unit(benchmark::kMillisecond)->Iterations(3);

// 4096 separators of a translation and a small cube under a root that
// neither caches nor culls; 410 cubes in a grid inside the view of a
// camera 10 units high, the others far to its right. Every separator
// caches nothing, so only culling decides.
SoSeparator *cubeField() {
  std::string text =
      "#VRML V1.0 ascii\nSeparator { renderCaching OFF renderCulling OFF"
      " OrthographicCamera { position 0 0 5 height 10 }\n";
  for (int i = 0; i < 4096; ++i) {
    float x, y;
    if (i < 410) {
      x = -4.5f + 0.45f * static_cast<float>(i % 21);
      y = -4.5f + 0.45f * static_cast<float>(i / 21);
    } else {
      x = 20.0f + 0.5f * static_cast<float>(i % 64);
      y = -16.0f + 0.5f * static_cast<float>(i / 64);
    }
    text += "Separator { renderCaching OFF Translation { translation " + std::to_string(x) + " " + std::to_string(y) +
            " 0 } Cube { width 0.2 height 0.2 depth 0.2 } }\n";
  }
  text += "}";
  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoSeparator *root = SoDB::readAll(&in);
  if (root != nullptr) root->ref();
  return root;
}

void BM_CubeFieldCullingOnVsAuto(benchmark::State &st) {
  if (!glimmora_test::startBenchServer()) {
    st.SkipWithError("no X server");
    return;
  }
  GLTestWindow w(64, 64);
  if (!w.ok()) {
    st.SkipWithError("no GL window");
    return;
  }
  SoDB::init();
  VRML::initClasses();
  SoSeparator *root = cubeField();
  if (root == nullptr) {
    st.SkipWithError("scene does not read");
    return;
  }
  auto setCulling = [root](int value) {
    for (int i = 0; i < root->getNumChildren(); ++i) {
      SoNode *child = root->getChild(i);
      if (child->isOfType(SoSeparator::getClassTypeId()))
        static_cast<SoSeparator *>(child)->renderCulling.setValue(value);
    }
  };
  SoGLRenderAction ra(SbViewportRegion(64, 64));
  auto render = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ra.apply(root);
    glFinish();
  };
  setCulling(SoSeparator::AUTO);
  render();
  const double autoRate = glimmora_test::ratePerSecond(render, 3);
  setCulling(SoSeparator::ON);
  render();
  for (auto _ : st) render();
  const double onRate = glimmora_test::ratePerSecond(render, 3);
  st.counters["culled_renders_per_s"] = onRate;
  st.counters["auto_renders_per_s"] = autoRate;
  st.counters["ratio_on_to_auto"] = onRate / autoRate;
  root->unref();
}
BENCHMARK(BM_CubeFieldCullingOnVsAuto)->Unit(benchmark::kMillisecond);

}  // namespace
