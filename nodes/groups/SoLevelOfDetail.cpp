/*
 * Traverses a single child, picked by the screen area of the whole group's bounding box after
 * complexity has scaled it. Callback, render and ray pick traversals go through doAction, which
 * settles the simple cases before paying for a bounding box pass. That pass uses one action shared
 * by all instances, given the current viewport each time.
 */
#include "SoLevelOfDetail.h"

#include "SbBox3f.h"
#include "SoCallbackAction.h"
#include "SoComplexityElement.h"
#include "SoComplexityTypeElement.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoRayPickAction.h"
#include "SoShape.h"
#include "SoViewportRegionElement.h"

SO_NODE_SOURCE(SoLevelOfDetail);

SoGetBoundingBoxAction *SoLevelOfDetail::bboxAction = nullptr;

void SoLevelOfDetail::initClass() { SO_NODE_INIT_CLASS(SoLevelOfDetail, SoGroup, "LevelOfDetail"); }

SoLevelOfDetail::SoLevelOfDetail() {
  SO_NODE_CONSTRUCTOR(SoLevelOfDetail);
  SO_NODE_ADD_FIELD(screenArea, (0.0f));
  isBuiltIn = TRUE;
}

SoLevelOfDetail::SoLevelOfDetail(int nChildren) : SoGroup(nChildren) {
  SO_NODE_CONSTRUCTOR(SoLevelOfDetail);
  SO_NODE_ADD_FIELD(screenArea, (0.0f));
  isBuiltIn = TRUE;
}

SoLevelOfDetail::~SoLevelOfDetail() {}

void SoLevelOfDetail::doAction(SoAction *action) {
  const int numChildren = getNumChildren();
  if (numChildren == 0) return;
  const int numAreas = screenArea.getNum();
  if (numChildren == 1 || numAreas == 0) {
    children->traverse(action, 0);
    return;
  }
  SoState *state = action->getState();
  if (SoComplexityTypeElement::get(state) == SoComplexityTypeElement::BOUNDING_BOX) {
    children->traverse(action, numChildren - 1);
    return;
  }

  const SbViewportRegion &vp = SoViewportRegionElement::get(state);
  if (bboxAction == nullptr)
    bboxAction = new SoGetBoundingBoxAction(vp);
  else
    bboxAction->setViewportRegion(vp);
  // Uses SoGroup's bounding box method, which covers all the children and does not come back into
  // this function.
  bboxAction->apply(this);
  SbVec2s size;
  SoShape::getScreenSize(state, bboxAction->getBoundingBox(), size);
  float area = static_cast<float>(static_cast<int>(size[0]) * static_cast<int>(size[1]));

  const float c = SoComplexityElement::get(state);
  const float s0 = screenArea[0];
  // At c 0.5 both formulas leave the area alone; below that it shrinks towards 0, above it grows
  // to reach s0 at c 1. With s0 400, area 100 and c 0.75, r is 4 and the factor 3 * 1.5 - 4 + 2 =
  // 2.5, giving 250.
  if (c <= 0.5f) {
    area *= c * 2.0f;
  } else if (area < s0 && area > 0.0f) {
    const float r = s0 / area;
    area *= (r - 1.0f) * 2.0f * c - r + 2.0f;
  }

  // An area under every value goes to the child after the last value, limited to the last child.
  // With values 400 and 100, an area of 250 gives child 1, and 50 gives child 2, or 1 if there are
  // two children.
  int which = numAreas;
  for (int i = 0; i < numAreas; i++) {
    if (area >= screenArea[i]) {
      which = i;
      break;
    }
  }
  if (which >= numChildren) which = numChildren - 1;
  children->traverse(action, which);
}

void SoLevelOfDetail::callback(SoCallbackAction *action) { doAction(action); }
void SoLevelOfDetail::GLRender(SoGLRenderAction *action) { doAction(action); }
void SoLevelOfDetail::rayPick(SoRayPickAction *action) { doAction(action); }
