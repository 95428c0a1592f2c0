// A lit, smooth-shaded world of 51 200 triangles (an indexed face set of
// 160 x 160 quads cut into triangles, a normal per vertex, one directional
// light, a perspective camera) drawn by a render action into a 640x480
// double-buffered window on a private X server, each frame cleared,
// rendered and swapped.  The shape sits under a separator with render
// caching on, so that frames after the first replay its display list; the
// frames of the same world with caching off are timed in alternation, in
// the same run.
// A second world stands for the typical world file: sixteen spheres of 40 x
// 40 quads each (51 200 triangles) in one indexed face set with a normal per
// vertex, a material that sets only the diffuse colour (no highlight), the
// default directional light and a camera that views the whole world, so that
// the shapes cover part of the window rather than all of it.  Its third
// form declares the spheres solid with counter-clockwise faces (shape hints,
// as world files written by modellers often do), so that back faces are
// culled.
// The lit world is also drawn as the examiner viewer draws it while the
// user drags: the viewer's headlight (a directional light turned with the
// camera) ahead of the world's own light, two lights in all.  Its cached
// frames are drawn by a function of their own, cachedFrame, so that an
// instruction counter can be limited to them (callgrind
// --toggle-collect='*cachedFrame*').
// Rates are frames per second of the calling thread's CPU time (our GL
// renders in it; the server's work and other work on the machine do not
// count); counters: the cached rate, the uncached rate and their ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "GLTestWindow.h"
#include "BenchSupport.h"
#include "NodeTestShape.h"
#include "SoCoordinate3.h"
#include "SoDirectionalLight.h"
#include "SoGLRenderAction.h"
#include "SoIndexedFaceSet.h"
#include "SoMaterial.h"
#include "SoNormal.h"
#include "SoNormalBinding.h"
#include "SoPerspectiveCamera.h"
#include "SoRotation.h"
#include "SoResetTransform.h"
#include "SoSeparator.h"
#include "SoShapeHints.h"

namespace {

// Coordinates, a normal per vertex and an indexed face set of them under
// `world`.
void addMesh(SoSeparator *world, const std::vector<SbVec3f> &points, const std::vector<SbVec3f> &normals,
             const std::vector<int32_t> &index) {
  SoCoordinate3 *coordinates = new SoCoordinate3;
  coordinates->point.setValues(0, int(points.size()), points.data());
  world->addChild(coordinates);
  SoNormal *normal = new SoNormal;
  normal->vector.setValues(0, int(normals.size()), normals.data());
  world->addChild(normal);
  SoNormalBinding *binding = new SoNormalBinding;
  binding->value.setValue(SoNormalBinding::PER_VERTEX_INDEXED);
  world->addChild(binding);
  SoIndexedFaceSet *faces = new SoIndexedFaceSet;
  faces->coordIndex.setValues(0, int(index.size()), index.data());
  world->addChild(faces);
}

constexpr int kQuads = 160;  // per side: 2 x 160 x 160 = 51 200 triangles

// Root (caching off) > camera, (the examiner's headlight when Headlight,)
// light, world separator > material, coordinates, normals, binding, face
// set.
template <bool Headlight>
struct LitWorldOf {
  SoSeparator *root;
  SoSeparator *world;
  LitWorldOf() {
    initNodeTests();
    root = new SoSeparator;
    root->ref();
    root->renderCaching.setValue(SoSeparator::OFF);
    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    camera->position.setValue(0.0f, -3.2f, 3.4f);
    camera->orientation.setValue(SbRotation(SbVec3f(1, 0, 0), 0.75f));
    camera->nearDistance.setValue(0.5f);
    camera->farDistance.setValue(20.0f);
    root->addChild(camera);
    if (Headlight) {
      // As the viewer's headlight group: the camera's rotation, then a
      // light shining from slightly above and left of the eye.
      SoRotation *turn = new SoRotation;
      turn->rotation.setValue(camera->orientation.getValue());
      root->addChild(turn);
      SoDirectionalLight *headlight = new SoDirectionalLight;
      headlight->direction.setValue(0.2f, -0.2f, -0.979796f);
      root->addChild(headlight);
      root->addChild(new SoResetTransform);
    }
    SoDirectionalLight *light = new SoDirectionalLight;
    light->direction.setValue(-0.3f, -0.5f, -1.0f);
    root->addChild(light);
    world = new SoSeparator;
    root->addChild(world);
    SoMaterial *material = new SoMaterial;
    material->diffuseColor.setValue(0.8f, 0.6f, 0.3f);
    material->specularColor.setValue(0.5f, 0.5f, 0.5f);
    material->shininess.setValue(0.3f);
    world->addChild(material);
    std::vector<SbVec3f> points, normals;
    for (int j = 0; j <= kQuads; j++) {
      for (int i = 0; i <= kQuads; i++) {
        const float x = -2.0f + 4.0f * float(i) / kQuads, y = -2.0f + 4.0f * float(j) / kQuads;
        const float z = 0.15f * std::sin(3.0f * x) * std::cos(4.0f * y);
        const float dx = 0.45f * std::cos(3.0f * x) * std::cos(4.0f * y);
        const float dy = -0.6f * std::sin(3.0f * x) * std::sin(4.0f * y);
        points.emplace_back(x, y, z);
        SbVec3f n(-dx, -dy, 1.0f);
        n.normalize();
        normals.push_back(n);
      }
    }
    std::vector<int32_t> index;
    for (int j = 0; j < kQuads; j++) {
      for (int i = 0; i < kQuads; i++) {
        const int32_t a = j * (kQuads + 1) + i, b = a + 1, c = b + kQuads + 1, d = a + kQuads + 1;
        index.insert(index.end(), {a, b, c, -1, a, c, d, -1});
      }
    }
    addMesh(world, points, normals, index);
  }
  ~LitWorldOf() { root->unref(); }
};
using LitWorld = LitWorldOf<false>;

// Root (caching off) > camera, light, world separator > material, (shape
// hints when Solid,) coordinates, normals, binding, face set of 4 x 4
// spheres.
template <bool Solid>
struct SpheresWorld {
  static constexpr int kSide = 4, kSlices = 40;  // 16 x 2 x 40 x 40 = 51 200 triangles
  SoSeparator *root;
  SoSeparator *world;
  SpheresWorld() {
    initNodeTests();
    root = new SoSeparator;
    root->ref();
    root->renderCaching.setValue(SoSeparator::OFF);
    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    root->addChild(camera);
    root->addChild(new SoDirectionalLight);
    world = new SoSeparator;
    root->addChild(world);
    SoMaterial *material = new SoMaterial;
    material->diffuseColor.setValue(0.2f, 0.6f, 0.8f);
    world->addChild(material);
    if (Solid) {
      SoShapeHints *hints = new SoShapeHints;
      hints->vertexOrdering.setValue(SoShapeHints::COUNTERCLOCKWISE);
      hints->shapeType.setValue(SoShapeHints::SOLID);
      world->addChild(hints);
    }
    std::vector<SbVec3f> points, normals;
    std::vector<int32_t> index;
    for (int s = 0; s < kSide * kSide; s++) {
      const float cx = 2.5f * float(s % kSide), cy = 2.5f * float(s / kSide);
      const int32_t first = int32_t(points.size());
      for (int j = 0; j <= kSlices; j++) {
        const float phi = float(M_PI) * float(j) / kSlices;
        for (int i = 0; i <= kSlices; i++) {
          const float theta = 2.0f * float(M_PI) * float(i) / kSlices;
          const SbVec3f n(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
          normals.push_back(n);
          points.emplace_back(cx + n[0], cy + n[1], n[2]);
        }
      }
      for (int j = 0; j < kSlices; j++) {
        for (int i = 0; i < kSlices; i++) {
          const int32_t a = first + j * (kSlices + 1) + i, b = a + kSlices + 1, c = b + 1, d = a + 1;
          index.insert(index.end(), {a, b, c, -1, a, c, d, -1});
        }
      }
    }
    addMesh(world, points, normals, index);
    camera->viewAll(root, SbViewportRegion(640, 480));
  }
  ~SpheresWorld() { root->unref(); }
};

// One frame: clear, render, swap.  The cached world's frames and the
// others are drawn by two functions (never inlined) that an instruction
// counter can tell apart.
[[gnu::noinline]] void drawFrame(SoGLRenderAction &ra, SoNode *root, const GLTestWindow &w) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ra.apply(root);
  glXSwapBuffers(w.dpy, w.win);
}
[[gnu::noinline]] void cachedFrame(SoGLRenderAction &ra, SoNode *root, const GLTestWindow &w) {
  drawFrame(ra, root, w);
  asm volatile("" ::: "memory");  // a call, not a jump: the counter sees the frame inside
}

// Frames of a world with its shape's separator caching (after the cache is
// built) and of the same world without caching, in alternation.
template <class World>
void cachedAgainstUncached(benchmark::State &state) {
  if (!glimmora_test::startBenchServer()) {
    state.SkipWithError("no X server");
    return;
  }
  GLTestWindow w(640, 480, {GLX_DOUBLEBUFFER});
  if (!w.ok()) {
    state.SkipWithError("no GL window");
    return;
  }
  glEnable(GL_DEPTH_TEST);  // as the viewer's window does for its z-buffer
  World cachedWorld, uncachedWorld;
  cachedWorld.world->renderCaching.setValue(SoSeparator::ON);
  uncachedWorld.world->renderCaching.setValue(SoSeparator::OFF);
  SoGLRenderAction ra(SbViewportRegion(640, 480));
  auto frame = [&](World &s) {
    if (&s == &cachedWorld) {
      cachedFrame(ra, s.root, w);
    } else {
      drawFrame(ra, s.root, w);
    }
  };
  drawFrame(ra, cachedWorld.root, w);  // builds the cache
  drawFrame(ra, cachedWorld.root, w);  // its first replay
  // The share of the window the world covers (the clear leaves black).
  std::vector<GLubyte> pixels(size_t(640) * 480 * 4);
  glReadBuffer(GL_FRONT);
  glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  long covered = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    covered += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
  }
  frame(uncachedWorld);
  double cached = 0.0, uncached = 0.0;
  long frames = 0;
  for (auto _ : state) {
    double t0 = glimmora_test::threadSeconds();
    frame(cachedWorld);
    cached += glimmora_test::threadSeconds() - t0;
    t0 = glimmora_test::threadSeconds();
    frame(uncachedWorld);
    uncached += glimmora_test::threadSeconds() - t0;
    frames++;
  }
  glFinish();
  state.counters["frames_per_s"] = double(frames) / (cached > 0.0 ? cached : 1e-12);
  state.counters["uncached_frames_per_s"] = double(frames) / (uncached > 0.0 ? uncached : 1e-12);
  state.counters["covered_fraction"] = double(covered) / (640.0 * 480.0);
  state.counters["cached_to_uncached"] = uncached / (cached > 0.0 ? cached : 1e-12);
}

void BM_CachedLitWorld640x480(benchmark::State &state) { cachedAgainstUncached<LitWorld>(state); }
BENCHMARK(BM_CachedLitWorld640x480)->Unit(benchmark::kMillisecond);

void BM_CachedExaminerLitWorld640x480(benchmark::State &state) { cachedAgainstUncached<LitWorldOf<true>>(state); }
BENCHMARK(BM_CachedExaminerLitWorld640x480)->Unit(benchmark::kMillisecond);

void BM_CachedLitSpheresWorld640x480(benchmark::State &state) { cachedAgainstUncached<SpheresWorld<false>>(state); }
BENCHMARK(BM_CachedLitSpheresWorld640x480)->Unit(benchmark::kMillisecond);

void BM_CachedLitSolidSpheresWorld640x480(benchmark::State &state) { cachedAgainstUncached<SpheresWorld<true>>(state); }
BENCHMARK(BM_CachedLitSolidSpheresWorld640x480)->Unit(benchmark::kMillisecond);

}  // namespace
