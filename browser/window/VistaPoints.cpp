/*
 * Keeps a world's viewpoints in two forms: the live cameras in the scene, which viewers move, and
 * copies of them taken when the world was set, held in the base list at the same indices. Choosing
 * a viewpoint writes the copy, or values given by the caller, back into the live camera.
 * clearCameraInfo has to come before the next world's setCameraInfo, which does nothing while a
 * camera or switch is held.
 */
#include "VistaPoints.h"

#include <cmath>
#include <cstdio>

#include "SoCamera.h"
#include "SoOrthographicCamera.h"
#include "SoPerspectiveCamera.h"
#include "SoSwitch.h"

namespace {

// Puts the viewpoint saved in from back into to. A camera of another kind
// (one a viewer put in the viewpoint's place) takes the place, direction,
// distances and the view's height in its own terms.
void restoreViewpoint(SoNode *to, const SoNode *from) {
  if (from == nullptr || to == nullptr) return;
  if (from->getTypeId() == to->getTypeId()) {
    to->copyFieldValues(from);
    return;
  }
  if (!from->isOfType(SoCamera::getClassTypeId()) || !to->isOfType(SoCamera::getClassTypeId())) return;
  const SoCamera *src = static_cast<const SoCamera *>(from);
  SoCamera *dst = static_cast<SoCamera *>(to);
  dst->viewportMapping = src->viewportMapping.getValue();
  dst->position = src->position.getValue();
  dst->orientation = src->orientation.getValue();
  dst->aspectRatio = src->aspectRatio.getValue();
  dst->nearDistance = src->nearDistance.getValue();
  dst->farDistance = src->farDistance.getValue();
  dst->focalDistance = src->focalDistance.getValue();
  const float focal = src->focalDistance.getValue();
  // The angle is chosen so that the same height is seen at the focal distance: height 2 at
  // distance 1 gives 2 * atan(1), about 1.57 radians, and the other branch turns that back into 2.
  // A focal distance of 0 would divide by zero, so the angle then stays as it was.
  if (src->isOfType(SoOrthographicCamera::getClassTypeId()) && dst->isOfType(SoPerspectiveCamera::getClassTypeId()) &&
      focal != 0.0f) {
    const float height = static_cast<const SoOrthographicCamera *>(src)->height.getValue();
    static_cast<SoPerspectiveCamera *>(dst)->heightAngle = 2.0f * std::atan((height / 2.0f) / focal);
  } else if (src->isOfType(SoPerspectiveCamera::getClassTypeId()) &&
             dst->isOfType(SoOrthographicCamera::getClassTypeId())) {
    const float angle = static_cast<const SoPerspectiveCamera *>(src)->heightAngle.getValue();
    static_cast<SoOrthographicCamera *>(dst)->height = 2.0f * focal * std::tan(angle / 2.0f);
  }
}

}  // namespace

VistaPoints::~VistaPoints() { clearCameraInfo(); }

void VistaPoints::clearCameraInfo() {
  truncate(0);
  if (cameraSwitch != nullptr) cameraSwitch->unref();
  if (camera != nullptr) camera->unref();
  cameraSwitch = nullptr;
  camera = nullptr;
  entryIndex = chosenIndex = -1;
}

void VistaPoints::setCameraInfo(SoCamera *newCamera) {
  if (cameraSwitch != nullptr || camera != nullptr || newCamera == nullptr) return;
  clearCameraInfo();
  camera = newCamera;
  camera->ref();
  // A name the world gave is kept; the default goes on before the copy is made.
  if (camera->getName().getLength() == 0) camera->setName("Entry_View");
  append(camera->copy(FALSE));
  entryIndex = chosenIndex = 0;
}

void VistaPoints::setCameraInfo(SoSwitch *cameras) {
  if (cameraSwitch != nullptr || camera != nullptr || cameras == nullptr) return;
  clearCameraInfo();
  cameraSwitch = cameras;
  cameraSwitch->ref();
  const int n = cameraSwitch->getNumChildren();
  entryIndex = cameraSwitch->whichChild.getValue();
  // A whichChild that names no single child, such as the negative "none" and "all" settings,
  // becomes child 0. With an empty switch the index is still 0, and choose and getCamera check it
  // against the child count.
  if (entryIndex < 0 || entryIndex >= n) {
    entryIndex = 0;
    cameraSwitch->whichChild = 0;
  }
  chosenIndex = entryIndex;
  int counter = 1;
  for (int i = 0; i < n; i++) {
    SoNode *child = cameraSwitch->getChild(i);
    if (i == entryIndex) {
      if (child->getName().getLength() == 0) child->setName("Entry_View");
    } else {
      // The counter also moves past children that have names. With four children, entry 1 and
      // child 2 already named, child 0 becomes View_1 and child 3 becomes View_3.
      if (child->getName().getLength() == 0) {
        char name[32];
        snprintf(name, sizeof name, "View_%d", counter);
        child->setName(name);
      }
      counter++;
    }
    append(child->copy(FALSE));
  }
}

void VistaPoints::choose(int index, const SoNode *values) {
  if (cameraSwitch != nullptr) {
    const int n = cameraSwitch->getNumChildren();
    // The saved copies are checked as well as the children, because the switch may have gained
    // children since the copies were made. An index outside either falls back to the entry
    // viewpoint.
    if (index < 0 || index >= n || index >= getLength()) index = entryIndex;
    if (index < 0 || index >= n) return;
    cameraSwitch->whichChild = index;
    restoreViewpoint(cameraSwitch->getChild(index),
                     values != nullptr ? values : static_cast<const SoNode *>((*this)[index]));
    chosenIndex = index;
  } else if (camera != nullptr) {
    restoreViewpoint(camera, values != nullptr ? values : static_cast<const SoNode *>((*this)[0]));
    chosenIndex = -1;
  }
}

void VistaPoints::cameraReplaced(SoCamera *old, SoCamera *now) {
  if (old == nullptr || now == nullptr || old == now) return;
  // The name moves along so that choosing by name still finds the viewpoint.
  if (now->getName().getLength() == 0) now->setName(old->getName());
  // A lone camera is held by pointer and has to be exchanged here. Children of a switch are looked
  // up in it at each call, so they need no exchange.
  if (cameraSwitch == nullptr && camera == old) {
    now->ref();
    camera->unref();
    camera = now;
  }
}

void VistaPoints::chooseEntryCamera() { choose(entryIndex, nullptr); }

void VistaPoints::chooseCamera(int index) { choose(index, nullptr); }

void VistaPoints::chooseCamera(int index, SoCamera *values) { choose(index, values); }

void VistaPoints::chooseCamera(const SbString &name) {
  if (cameraSwitch == nullptr) return;
  for (int i = 0; i < cameraSwitch->getNumChildren(); i++) {
    if (name == cameraSwitch->getChild(i)->getName().getString()) {
      choose(i, nullptr);
      return;
    }
  }
}

SoNode *VistaPoints::getCamera(int index) const {
  if (cameraSwitch == nullptr) return camera;
  const int n = cameraSwitch->getNumChildren();
  // An index outside the switch gives the entry camera, as in choose; NULL is left for a switch
  // where that is missing too.
  if (index < 0 || index >= n) index = entryIndex;
  return index >= 0 && index < n ? cameraSwitch->getChild(index) : nullptr;
}

SoNode *VistaPoints::getChosenCamera() const { return cameraSwitch != nullptr ? getCamera(chosenIndex) : camera; }
