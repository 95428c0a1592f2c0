/*
 * Measures the scene under a node or along a path and writes the corners of its box and two
 * centres. inputChanged tracks which input is set and switches the four outputs on or off with it;
 * evaluate then applies the bounding-box action and copies out what it found. The action is
 * created by whichever method needs it first, reused from then on and deleted with the engine.
 */
#include "SoComputeBoundingBox.h"

#include "SbBox3f.h"
#include "SbXfBox3f.h"
#include "SoGetBoundingBoxAction.h"
#include "SoNode.h"
#include "SoPath.h"
#include "SoSFVec3f.h"

SO_ENGINE_SOURCE(SoComputeBoundingBox);

void SoComputeBoundingBox::initClass() { SO_ENGINE_INIT_CLASS(SoComputeBoundingBox, SoEngine, "ComputeBoundingBox"); }

SoComputeBoundingBox::SoComputeBoundingBox() : boundingBoxAction(nullptr), nodeIsSet(FALSE), pathIsSet(FALSE) {
  SO_ENGINE_CONSTRUCTOR(SoComputeBoundingBox);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(node, (nullptr));
  SO_ENGINE_ADD_INPUT(path, (nullptr));
  SO_ENGINE_ADD_OUTPUT(min, SoSFVec3f);
  SO_ENGINE_ADD_OUTPUT(max, SoSFVec3f);
  SO_ENGINE_ADD_OUTPUT(boxCenter, SoSFVec3f);
  SO_ENGINE_ADD_OUTPUT(objectCenter, SoSFVec3f);
  isBuiltIn = TRUE;
  // Nothing is written until node or path is given.
  min.enable(FALSE);
  max.enable(FALSE);
  boxCenter.enable(FALSE);
  objectCenter.enable(FALSE);
}

SoComputeBoundingBox::~SoComputeBoundingBox() { delete boundingBoxAction; }

void SoComputeBoundingBox::setViewportRegion(const SbViewportRegion &region) {
  if (boundingBoxAction != nullptr)
    boundingBoxAction->setViewportRegion(region);
  else
    boundingBoxAction = new SoGetBoundingBoxAction(region);
}

const SbViewportRegion &SoComputeBoundingBox::getViewportRegion() const {
  // A const method may have to create the action here, which is why the pointer is mutable.
  if (boundingBoxAction == nullptr) boundingBoxAction = new SoGetBoundingBoxAction(SbViewportRegion());
  return boundingBoxAction->getViewportRegion();
}

void SoComputeBoundingBox::inputChanged(SoField *whichInput) {
  if (whichInput == &node)
    nodeIsSet = node.getValue() != nullptr;
  else
    pathIsSet = path.getValue() != nullptr;
  // The flags are kept apart, so clearing path while node is still set leaves the outputs on, and
  // the next evaluate measures the node.
  const SbBool on = nodeIsSet || pathIsSet;
  min.enable(on);
  max.enable(on);
  boxCenter.enable(on);
  objectCenter.enable(on);
}

void SoComputeBoundingBox::evaluate() {
  // Reached with neither input set when stale fields are pulled as the
  // outputs are switched off: nothing to measure, nothing written.
  SoPath *p = pathIsSet ? path.getValue() : nullptr;
  SoNode *n = p == nullptr && nodeIsSet ? node.getValue() : nullptr;
  if (p == nullptr && n == nullptr) return;
  if (boundingBoxAction == nullptr) boundingBoxAction = new SoGetBoundingBoxAction(SbViewportRegion());
  if (p != nullptr)
    boundingBoxAction->apply(p);
  else
    boundingBoxAction->apply(n);

  // project turns the box and its transform into one box aligned with the axes. boxCenter is the
  // midpoint of that box, while objectCenter comes from the action and can differ from it.
  const SbBox3f box = boundingBoxAction->getXfBoundingBox().project();
  const SbVec3f lo = box.getMin(), hi = box.getMax();
  const SbVec3f center = box.getCenter();
  const SbVec3f objects = boundingBoxAction->getCenter();
  SO_ENGINE_OUTPUT(min, SoSFVec3f, setValue(lo));
  SO_ENGINE_OUTPUT(max, SoSFVec3f, setValue(hi));
  SO_ENGINE_OUTPUT(boxCenter, SoSFVec3f, setValue(center));
  SO_ENGINE_OUTPUT(objectCenter, SoSFVec3f, setValue(objects));
}
