// Fuzz target for drawing scenes: the bytes are read as an untrusted world
// (File nodes open nothing) with the toolkit's and the browser's node
// classes registered; what reads is bounded, looked at through a camera
// that views all of it, drawn by the project's GL into a 32 x 32 colour
// and depth buffer in memory (a context of the GL library's own, so no X
// server is needed), turned into primitives (triangles, line segments and
// points through a callback action) and ray-picked through the middle of
// the view.
//
// The work per input is bounded as the browser bounds a world: a scene
// standing for more node instances than a small budget is not drawn (the
// browser refuses ten million; a fuzzer must finish each input in
// milliseconds), and shape instances are counted the same way.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../gl/RasterTestContext.h"
#include "SbViewportRegion.h"
#include "SceneSize.h"
#include "SoCallbackAction.h"
#include "SoDB.h"
#include "SoDebugError.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoInput.h"
#include "SoMemoryError.h"
#include "SoPerspectiveCamera.h"
#include "SoPickedPointList.h"
#include "SoRayPickAction.h"
#include "SoReadError.h"
#include "SoSeparator.h"
#include "SoShape.h"
#include "VRML.h"

namespace {

void quiet(const SoError *, void *) {}

// Instances of a scene that one input may stand for.
const uint64_t kInstanceBudget = 5000;
const short kSize = 32;

long primitives = 0;

void triangle(void *, SoCallbackAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *,
              const SoPrimitiveVertex *) {
  primitives++;
}
void segment(void *, SoCallbackAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *) { primitives++; }
void point(void *, SoCallbackAction *, const SoPrimitiveVertex *) { primitives++; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = [] {
    SoDB::init();
    VRML::initClasses();
    if (getenv("RENDER_FUZZ_SHOW") == nullptr) {
      SoReadError::setHandlerCallback(quiet, nullptr);
      SoDebugError::setHandlerCallback(quiet, nullptr);
      SoMemoryError::setHandlerCallback(quiet, nullptr);
    }
    raster_test::makeCurrentContext(kSize, kSize);
    return true;
  }();
  (void)initialised;

  SoInput in;
  in.setBuffer(data, size);
  in.setTrusted(FALSE);
  SoSeparator *scene = SoDB::readAll(&in);
  if (scene == nullptr) return 0;
  scene->ref();
  if (SceneSize::countInstances(scene, kInstanceBudget) > kInstanceBudget) {
    scene->unref();
    return 0;
  }

  const SbViewportRegion region(kSize, kSize);
  SoSeparator *root = new SoSeparator;
  root->ref();
  SoPerspectiveCamera *camera = new SoPerspectiveCamera;
  root->addChild(camera);
  root->addChild(scene);
  camera->viewAll(scene, region);

  raster_test::memory.reset();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SoGLRenderAction render(region);
  render.apply(root);
  glFinish();

  SoGetBoundingBoxAction bbox(region);
  bbox.apply(root);

  primitives = 0;
  SoCallbackAction cb;
  cb.addTriangleCallback(SoShape::getClassTypeId(), triangle, nullptr);
  cb.addLineSegmentCallback(SoShape::getClassTypeId(), segment, nullptr);
  cb.addPointCallback(SoShape::getClassTypeId(), point, nullptr);
  cb.apply(root);

  SoRayPickAction pick(region);
  pick.setPoint(SbVec2s(kSize / 2, kSize / 2));
  pick.setPickAll(TRUE);
  pick.apply(root);

  if (getenv("RENDER_FUZZ_SHOW") != nullptr)
    fprintf(stderr, "%d pixels drawn, %ld primitives, %d points picked\n", raster_test::memory.covered(), primitives,
            pick.getPickedPointList().getLength());
  root->unref();
  scene->unref();
  return 0;
}
