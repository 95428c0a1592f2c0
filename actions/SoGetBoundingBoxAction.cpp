/*
 * Gathers one transformed box and an optional centre while a scene is traversed. beginTraversal
 * clears both, then the extendBy overloads carry object-space boxes through the state's local
 * matrix, followed in camera space by the viewing matrix. checkReset, run around each node, can
 * empty the box or restart the transform when the current path equals the reset path.
 */
#include "SoGetBoundingBoxAction.h"

#include "SoBBoxModelMatrixElement.h"
#include "SoLocalBBoxMatrixElement.h"
#include "SoPath.h"
#include "SoState.h"
#include "SoViewingMatrixElement.h"
#include "SoViewportRegionElement.h"

SO_ACTION_SOURCE(SoGetBoundingBoxAction);

void SoGetBoundingBoxAction::initClass() {
  SO_ACTION_INIT_CLASS(SoGetBoundingBoxAction, SoAction);
  enabledElements->enable("SoViewportRegionElement");
}

SoGetBoundingBoxAction::SoGetBoundingBoxAction(const SbViewportRegion &viewportRegion)
    : center(0, 0, 0),
      cameraSpace(FALSE),
      resetPath(nullptr),
      resetBefore(FALSE),
      resetWhat(ALL),
      vpRegion(viewportRegion),
      centerSet(FALSE) {
  SO_ACTION_CONSTRUCTOR(SoGetBoundingBoxAction);
}

SoGetBoundingBoxAction::~SoGetBoundingBoxAction() {
  if (resetPath != nullptr) resetPath->unref();
}

void SoGetBoundingBoxAction::setResetPath(const SoPath *path, SbBool before, ResetType what) {
  SoPath *p = const_cast<SoPath *>(path);
  // The new path is referenced before the old one is released, so passing the path already held
  // cannot drop its count to zero in between.
  if (p != nullptr) p->ref();
  if (resetPath != nullptr) resetPath->unref();
  resetPath = p;
  resetBefore = before;
  resetWhat = what;
}

void SoGetBoundingBoxAction::beginTraversal(SoNode *node) {
  SoViewportRegionElement::set(getState(), vpRegion);
  // Only the box and centre start afresh; the reset path and camera flag carry over to the next
  // traversal.
  box = SbXfBox3f();
  resetCenter();
  traverse(node);
}

SbMatrix SoGetBoundingBoxAction::toResultSpace() {
  SbMatrix m = SoLocalBBoxMatrixElement::get(getState());
  // Multiplying on the right makes a point pass through the local matrix first, then the viewing
  // matrix.
  if (cameraSpace) m.multRight(SoViewingMatrixElement::get(getState()));
  return m;
}

void SoGetBoundingBoxAction::extendBy(const SbBox3f &objBox) {
  // The box's own transform is the identity: the product is the matrix.
  const SbMatrix &local = SoLocalBBoxMatrixElement::get(getState());
  if (cameraSpace) {
    SbXfBox3f xf(objBox);
    xf.transform(toResultSpace());
    box.extendBy(xf);
  } else if (!local.isIdentity()) {
    if (objBox.isEmpty()) return;
    if (box.isEmpty()) {
      // What extending an empty box makes: the object's box in its space,
      // set in place.
      box.setBounds(objBox.getMin(), objBox.getMax());
      box.setTransform(local);
      return;
    }
    box.extendBy(SbXfBox3f(objBox, local));
  } else {
    box.extendBy(SbXfBox3f(objBox));
  }
}

void SoGetBoundingBoxAction::extendBy(const SbXfBox3f &objBox) {
  if (!cameraSpace) {
    // By the identity the box stays as it is (SbXfBox3f::transform).
    const SbMatrix &local = SoLocalBBoxMatrixElement::get(getState());
    if (local.isIdentity()) {
      box.extendBy(objBox);
      return;
    }
    // transform changes a box in place, so the caller's const box is copied first.
    SbXfBox3f xf(objBox);
    xf.transform(local);
    box.extendBy(xf);
    return;
  }
  SbXfBox3f xf(objBox);
  xf.transform(toResultSpace());
  box.extendBy(xf);
}

// The last call wins. With a local translation of (5,0,0), the point (1,0,0) is stored as (6,0,0)
// when transformCenter is set outside camera space, and unchanged when it is not.
void SoGetBoundingBoxAction::setCenter(const SbVec3f &centerPoint, SbBool transformCenter) {
  if (transformCenter && !cameraSpace)
    SoLocalBBoxMatrixElement::get(getState()).multVecMatrix(centerPoint, center);
  else if (transformCenter)
    toResultSpace().multVecMatrix(centerPoint, center);
  else
    center = centerPoint;
  centerSet = TRUE;
}

void SoGetBoundingBoxAction::resetCenter() {
  center.setValue(0, 0, 0);
  centerSet = FALSE;
}

void SoGetBoundingBoxAction::checkReset(SbBool before) {
  if (resetPath == nullptr || before != resetBefore) return;
  if (!(*resetPath == *getCurPath())) return;
  // The types are bits: ALL (3) passes both tests, while BBOX (2) leaves the transform alone.
  if (resetWhat & TRANSFORM) SoBBoxModelMatrixElement::reset(getState(), getCurPathTail());
  if (resetWhat & BBOX) box = SbXfBox3f();
}
