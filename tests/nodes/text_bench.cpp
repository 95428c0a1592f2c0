// 3D text of 40 characters with all parts in a 256 x 256 window on a
// private X server: frames per second once the outline font cache's lists
// are built, and, in the same run, frames whose complexity changes every
// time so that the cache (outlines, tessellations, lists) is rebuilt;
// counters: both rates (per second of the thread's CPU time) and their ratio, lit by a directional light (lit:1)
// and unlit (lit:0).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "GLTestWindow.h"
#include "NodeTestShape.h"
#include "SoComplexity.h"
#include "SoDirectionalLight.h"
#include "SoGLRenderAction.h"
#include "SoLightModel.h"
#include "SoOrthographicCamera.h"
#include "SoSeparator.h"
#include "SoText3.h"
#include "BenchSupport.h"

namespace {

void BM_Text3Frames(benchmark::State &state) {
  if (!glimmora_test::startBenchServer()) {
    state.SkipWithError("no X server");
    return;
  }
  setenv("TSR_PSFONT_PATH", "/usr/local/lib/X11/fonts/Type1/outline", 1);
  GLTestWindow w(256, 256);
  if (!w.ok()) {
    state.SkipWithError("no GL window");
    return;
  }
  initNodeTests();
  SoSeparator *root = new SoSeparator;
  root->ref();
  root->renderCaching.setValue(SoSeparator::OFF);
  SoOrthographicCamera *cam = new SoOrthographicCamera;
  cam->position.setValue(100, 0, 20);
  cam->height.setValue(220);
  cam->nearDistance.setValue(1);
  cam->farDistance.setValue(40);
  root->addChild(cam);
  // Lit by a light, or unlit (base colour): the GL's lighting cost is the
  // same in both kinds of frame.
  if (state.range(0) != 0) {
    root->addChild(new SoDirectionalLight);
  } else {
    SoLightModel *model = new SoLightModel;
    model->model.setValue(SoLightModel::BASE_COLOR);
    root->addChild(model);
  }
  SoComplexity *complexity = new SoComplexity;
  root->addChild(complexity);
  SoText3 *text = new SoText3;
  text->string.setValue("The quick brown fox jumps over lazy dogs");  // 40 characters
  text->parts.setValue(SoText3::ALL);
  root->addChild(text);
  SoGLRenderAction ra(SbViewportRegion(256, 256));
  glEnable(GL_DEPTH_TEST);
  auto render = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ra.apply(root);
    glFinish();
  };
  int frame = 0;
  auto rebuild = [&] {
    // Just above 0.5: a new outline tolerance each frame, about the same
    // geometry as the frames at 0.5.
    complexity->value.setValue(0.5f + 0.0001f * float(1 + frame++ % 200));
    render();
  };
  double rebuilding = glimmora_test::ratePerSecond(rebuild, 3, 1.0, glimmora_test::threadSeconds);
  complexity->value.setValue(0.5f);
  render();  // builds the lists
  for (auto _ : state) render();
  double built = glimmora_test::ratePerSecond(render, 3, 1.0, glimmora_test::threadSeconds);
  // What the frames show: lit pixels, so an empty window cannot pass.
  std::vector<unsigned char> px = w.readPixels();
  long lit = 0;
  for (size_t i = 0; i < px.size(); i += 4) lit += px[i] + px[i + 1] + px[i + 2] > 60;
  state.counters["lit_pixels"] = double(lit);
  root->unref();
  state.counters["frames_per_s"] = built;
  state.counters["rebuild_frames_per_s"] = rebuilding;
  state.counters["ratio"] = built / rebuilding;
}
BENCHMARK(BM_Text3Frames)->Arg(1)->Arg(0)->ArgName("lit")->Unit(benchmark::kMillisecond);

}  // namespace
