/*
 * Holds a camera copy by reference count: the constructor given a camera duplicates it, while
 * copying a memento only shares that duplicate.
 */
#include "ViewMemento.h"

#include "SoCamera.h"

ViewMemento::ViewMemento(SoCamera *camera, int index) : chosen(index), isTaken(true) {
  cam = camera != nullptr ? static_cast<SoCamera *>(camera->copy(FALSE)) : nullptr;
  if (cam != nullptr) cam->ref();
}

ViewMemento::ViewMemento(const ViewMemento &other) : cam(other.cam), chosen(other.chosen), isTaken(other.isTaken) {
  if (cam != nullptr) cam->ref();
}

ViewMemento &ViewMemento::operator=(const ViewMemento &other) {
  // Referenced before the old camera is released, so assigning a memento to itself cannot free it.
  if (other.cam != nullptr) other.cam->ref();
  if (cam != nullptr) cam->unref();
  cam = other.cam;
  chosen = other.chosen;
  isTaken = other.isTaken;
  return *this;
}

ViewMemento::~ViewMemento() {
  if (cam != nullptr) cam->unref();
}
