#include "VistaPoints.h"

#include <cstdio>

#include "SoCamera.h"
#include "SoSwitch.h"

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
    if (index < 0 || index >= n || index >= getLength()) index = entryIndex;
    if (index < 0 || index >= n) return;
    cameraSwitch->whichChild = index;
    SoNode *child = cameraSwitch->getChild(index);
    const SoNode *from = values != nullptr ? values : static_cast<const SoNode *>((*this)[index]);
    if (from != nullptr && from->getTypeId() == child->getTypeId()) child->copyFieldValues(from);
    chosenIndex = index;
  } else if (camera != nullptr) {
    const SoNode *from = values != nullptr ? values : static_cast<const SoNode *>((*this)[0]);
    if (from != nullptr && from->getTypeId() == camera->getTypeId()) camera->copyFieldValues(from);
    chosenIndex = -1;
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
  if (index < 0 || index >= n) index = entryIndex;
  return index >= 0 && index < n ? cameraSwitch->getChild(index) : nullptr;
}

SoNode *VistaPoints::getChosenCamera() const {
  return cameraSwitch != nullptr ? getCamera(chosenIndex) : camera;
}
