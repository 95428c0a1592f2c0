// A world without a camera of its own, framed again as its inlines arrive
// until the view is moved: the framing on a target of the test's making,
// with no window and no X server.
#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "SoCube.h"
#include "SoDB.h"
#include "SoPerspectiveCamera.h"
#include "SoSensorManager.h"
#include "SoSeparator.h"
#include "SoTranslation.h"
#include "VistaPoints.h"
#include "WWWInline.h"
#include "WorldFraming.h"

namespace {

// A cube at x.
SoSeparator *cubeAt(float x) {
  SoSeparator *s = new SoSeparator;
  SoTranslation *t = new SoTranslation;
  t->translation.setValue(x, 0, 0);
  s->addChild(t);
  s->addChild(new SoCube);
  return s;
}

void runIdleSensors() {
  SoSensorManager *mgr = SoDB::getSensorManager();
  for (int i = 0; i < 100 && mgr->isDelaySensorPending(); i++) mgr->processDelayQueue(TRUE);
}

TEST(WorldFraming, AnInlineArrivingFramesTheWorldAgainUntilTheViewIsMoved) {
  initBrowserTests();
  SoSeparator *world = new SoSeparator;
  world->ref();
  world->addChild(cubeAt(0));
  WWWInline *left = new WWWInline;
  WWWInline *right = new WWWInline;
  world->addChild(left);
  world->addChild(right);
  SoPerspectiveCamera *camera = new SoPerspectiveCamera;
  camera->ref();
  const SbViewportRegion viewport(200, 200);
  camera->viewAll(world, viewport);

  VistaPoints vistaPoints;
  int rescales = 0;
  SoCamera *shown = camera;
  WorldFraming::Target target;
  target.viewport = [&] { return viewport; };
  target.shownCamera = [&] { return shown; };
  target.vistaPoints = &vistaPoints;
  target.rescale = [&] { rescales++; };
  {
    WorldFraming framing(target);
    framing.follow(world, camera);

    const SbVec3f first = camera->position.getValue();
    left->setChildData(cubeAt(-10));
    runIdleSensors();
    const SbVec3f second = camera->position.getValue();
    EXPECT_NE(second, first) << "framed again";
    EXPECT_EQ(rescales, 1);
    ASSERT_EQ(vistaPoints.getNumCameras(), 1);
    EXPECT_EQ(static_cast<SoCamera *>(vistaPoints.getCamera(0))->position.getValue(), second)
        << "the entry view is the new framing";

    // The user moves the view: what arrives later leaves it there.
    const SbVec3f moved = second + SbVec3f(0, 1, 0);
    camera->position.setValue(moved);
    right->setChildData(cubeAt(10));
    runIdleSensors();
    EXPECT_EQ(camera->position.getValue(), moved);
    EXPECT_EQ(rescales, 1);
  }
  camera->unref();
  world->unref();
}

}  // namespace
