#include "WorldFraming.h"

#include "SoGetBoundingBoxAction.h"
#include "SoIdleSensor.h"
#include "SoNodeSensor.h"
#include "SoOrthographicCamera.h"
#include "SoPerspectiveCamera.h"
#include "VistaPoints.h"
#include "WWWInline.h"

#include <utility>

WorldFraming::WorldFraming(Target t)
    : target(std::move(t)),
      sensor(new SoNodeSensor(worldChangedCB, this)),
      arrival(new SoIdleSensor(inlineArrivedCB, this)) {
  sensor->setPriority(0);
}

WorldFraming::~WorldFraming() {
  stop();
  delete sensor;
  delete arrival;
}

void WorldFraming::follow(SoNode *world, SoCamera *shownCamera) {
  stop();
  if (world == nullptr || shownCamera == nullptr) return;
  camera = shownCamera;
  camera->ref();
  framed = static_cast<SoCamera *>(camera->copy(FALSE));
  framed->ref();
  SoGetBoundingBoxAction bba(target.viewport());
  bba.apply(world);
  bounds = bba.getBoundingBox();
  sensor->attach(world);
}

void WorldFraming::stop() {
  sensor->detach();
  arrival->unschedule();
  if (camera != nullptr) camera->unref();
  if (framed != nullptr) framed->unref();
  camera = framed = nullptr;
}

void WorldFraming::worldChangedCB(void *data, SoSensor *) {
  // Only an inline's children tell of an arrival; any other change (a
  // highlight, a texture, a level of detail) leaves the bounds alone.
  WorldFraming *f = static_cast<WorldFraming *>(data);
  SoNode *from = f->sensor->getTriggerNode();
  if (from != nullptr && from->isOfType(WWWInline::getClassTypeId())) f->arrival->schedule();
}

void WorldFraming::inlineArrivedCB(void *data, SoSensor *) {
  WorldFraming *f = static_cast<WorldFraming *>(data);
  if (f->untouched())
    f->frameAgain();
  else
    f->stop();  // the view stays where the user put it
}

bool WorldFraming::untouched() const {
  if (camera == nullptr || target.shownCamera() != camera) return false;
  // The clipping planes follow the world by themselves; the rest is the
  // view.
  if (camera->position.getValue() != framed->position.getValue() ||
      !(camera->orientation.getValue() == framed->orientation.getValue()) ||
      camera->focalDistance.getValue() != framed->focalDistance.getValue())
    return false;
  if (camera->isOfType(SoPerspectiveCamera::getClassTypeId()))
    return static_cast<SoPerspectiveCamera *>(camera)->heightAngle.getValue() ==
           static_cast<SoPerspectiveCamera *>(framed)->heightAngle.getValue();
  if (camera->isOfType(SoOrthographicCamera::getClassTypeId()))
    return static_cast<SoOrthographicCamera *>(camera)->height.getValue() ==
           static_cast<SoOrthographicCamera *>(framed)->height.getValue();
  return true;
}

void WorldFraming::frameAgain() {
  SoNode *world = sensor->getAttachedNode();
  const SbViewportRegion region = target.viewport();
  SoGetBoundingBoxAction bba(region);
  bba.apply(world);
  if (bba.getBoundingBox() == bounds) return;
  bounds = bba.getBoundingBox();
  camera->viewAll(world, region, 1.0f);
  // The viewpoint the world's entry view returns to is the new framing.
  target.vistaPoints->clearCameraInfo();
  target.vistaPoints->setCameraInfo(camera);
  framed->copyFieldValues(camera);
  target.rescale();
}
