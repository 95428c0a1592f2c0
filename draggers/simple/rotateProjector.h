// What the cylindrical and spherical rotators do alike with their
// projectors (internal, not installed).
#ifndef GLIMMORA_DRAGGERS_ROTATEPROJECTOR_H
#define GLIMMORA_DRAGGERS_ROTATEPROJECTOR_H

#include "SbVec3f.h"
#include "SoDragger.h"

// At the start of a drag: projector works in dragger's local space and
// view volume, on the side of its shape where the local starting point
// p lies.
template <class Projector>
void aimRotateProjector(Projector *projector, SoDragger *dragger, const SbVec3f &p) {
  projector->setViewVolume(dragger->getViewVolume());
  projector->setWorkingSpace(dragger->getLocalToWorldMatrix());
  projector->setFront(projector->isPointInFront(p));
}

// Gives slot the projector p (a default one when NULL), deleting the one
// it held unless that is p itself.
template <class Projector>
void replaceRotateProjector(Projector *&slot, Projector *p, Projector *(*makeDefault)()) {
  if (p == slot && p != nullptr) return;
  delete slot;
  slot = p != nullptr ? p : makeDefault();
}

// A copied rotator's projector: a copy of the original's (none when it
// has none) in the place of the one its constructor made.
template <class Projector>
void copyRotateProjector(Projector *&slot, const Projector *original) {
  delete slot;
  slot = original != nullptr ? static_cast<Projector *>(original->copy()) : nullptr;
}

#endif
