// Separators with render and bounding-box caches: 2000 small separators
// (a translation and a Cube each, or the test square before Cube is built)
// under one separator, in a 64 x 64 window on a private X server. Each benchmark measures the cached rate
// and, in the same run, the rate with the cache switched off; counters:
// both rates and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "GLTestWindow.h"
#include "NodeTestShape.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoOrthographicCamera.h"
#include "SoSeparator.h"
#include "SoTranslation.h"
#include "BenchSupport.h"

namespace {

// A Cube once the shapes are built, else the test square.
SoNode *makeShape() {
  SoNode *cube = static_cast<SoNode *>(SoType::fromName("Cube").createInstance());
  if (cube != nullptr && !cube->isOfType(SoType::fromName("UnknownNode"))) return cube;
  if (cube != nullptr) {
    cube->ref();
    cube->unref();
  }
  QuadShape *q = new QuadShape;
  q->size = 0.4f;
  return q;
}

// Root (caching off) > camera, scene separator > 2000 x Separator { Translation shape }.
struct Scene {
  SoSeparator *root;
  SoSeparator *scene;
  Scene() {
    initNodeTests();
    root = new SoSeparator;
    root->ref();
    root->renderCaching.setValue(SoSeparator::OFF);
    root->boundingBoxCaching.setValue(SoSeparator::OFF);
    SoOrthographicCamera *cam = new SoOrthographicCamera;
    cam->position.setValue(0, 0, 5);
    cam->height.setValue(50);
    root->addChild(cam);
    scene = new SoSeparator;
    root->addChild(scene);
    for (int i = 0; i < 2000; i++) {
      SoSeparator *s = new SoSeparator;
      SoTranslation *t = new SoTranslation;
      t->translation.setValue(float(i % 40) - 20.0f, float(i / 40) - 25.0f, 0.0f);
      s->addChild(t);
      s->addChild(makeShape());
      scene->addChild(s);
    }
  }
  ~Scene() { root->unref(); }
  // Caching of every separator below the root.
  void setCaching(SoSFEnum SoSeparator::*field, int value) {
    (scene->*field).setValue(value);
    for (int i = 0; i < scene->getNumChildren(); i++)
      (static_cast<SoSeparator *>(scene->getChild(i))->*field).setValue(value);
  }
};

void BM_SeparatorRender(benchmark::State &state) {
  if (!glimmora_test::startBenchServer()) {
    state.SkipWithError("no X server");
    return;
  }
  GLTestWindow w(64, 64);
  if (!w.ok()) {
    state.SkipWithError("no GL window");
    return;
  }
  Scene s;
  SoGLRenderAction ra(SbViewportRegion(64, 64));
  auto render = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ra.apply(s.root);
    glFinish();
  };
  s.setCaching(&SoSeparator::renderCaching, SoSeparator::OFF);
  double uncached = glimmora_test::ratePerSecond(render, 3);
  s.setCaching(&SoSeparator::renderCaching, SoSeparator::ON);
  render();  // builds the caches
  for (auto _ : state) render();
  double cached = glimmora_test::ratePerSecond(render, 3);
  state.counters["renders_per_s"] = cached;
  state.counters["uncached_renders_per_s"] = uncached;
  state.counters["ratio"] = cached / uncached;
}
BENCHMARK(BM_SeparatorRender)->Unit(benchmark::kMillisecond);

void BM_SeparatorBoundingBox(benchmark::State &state) {
  Scene s;
  SoGetBoundingBoxAction bba(SbViewportRegion(64, 64));
  auto box = [&] { bba.apply(s.root); };
  s.setCaching(&SoSeparator::boundingBoxCaching, SoSeparator::OFF);
  double uncached = glimmora_test::ratePerSecond(box, 3);
  s.setCaching(&SoSeparator::boundingBoxCaching, SoSeparator::ON);
  box();
  for (auto _ : state) box();
  double cached = glimmora_test::ratePerSecond(box, 3);
  state.counters["boxes_per_s"] = cached;
  state.counters["uncached_boxes_per_s"] = uncached;
  state.counters["ratio"] = cached / uncached;
}
BENCHMARK(BM_SeparatorBoundingBox)->Unit(benchmark::kMicrosecond);

}  // namespace
