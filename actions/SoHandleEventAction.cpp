/*
 * Traverses a scene with an event, offering it to the grabber first, and finds the object under
 * the event only on demand. beginTraversal makes the traversed node the pick root, which marks the
 * old pick as stale. The first getPickedPoint then runs the ray pick, and later calls reuse its
 * result until the root is set again.
 */
#include "SoHandleEventAction.h"

#include "SoEvent.h"
#include "SoNode.h"
#include "SoPath.h"
#include "SoRayPickAction.h"
#include "SoViewportRegionElement.h"

SO_ACTION_SOURCE(SoHandleEventAction);

namespace {
// The radius of the lazy pick, in pixels.
constexpr float pickRadius = 5.0f;
}  // namespace

void SoHandleEventAction::initClass() {
  SO_ACTION_INIT_CLASS(SoHandleEventAction, SoAction);
  enabledElements->enable("SoViewportRegionElement");
}

SoHandleEventAction::SoHandleEventAction(const SbViewportRegion &viewportRegion)
    : event(nullptr),
      pickRoot(nullptr),
      pickedPoint(nullptr),
      pickValid(FALSE),
      pickAct(new SoRayPickAction(viewportRegion)),
      grabber(nullptr),
      vpRegion(viewportRegion) {
  SO_ACTION_CONSTRUCTOR(SoHandleEventAction);
  // getPickedPointList needs all the hits, not just the nearest.
  pickAct->setPickAll(TRUE);
}

SoHandleEventAction::~SoHandleEventAction() {
  if (pickRoot != nullptr) pickRoot->unref();
  delete pickAct;
}

void SoHandleEventAction::setViewportRegion(const SbViewportRegion &newRegion) {
  vpRegion = newRegion;
  pickAct->setViewportRegion(newRegion);
}

void SoHandleEventAction::setGrabber(SoNode *node) {
  if (grabber != nullptr) grabber->grabEventsCleanup();
  grabber = node;
  if (node != nullptr) node->grabEventsSetup();
}

void SoHandleEventAction::setPickRoot(SoNode *node) {
  // Taking the new reference first keeps the node alive when the same root is set again and this
  // action holds its last reference.
  if (node != nullptr) node->ref();
  if (pickRoot != nullptr) pickRoot->unref();
  pickRoot = node;
  pickValid = FALSE;
}

void SoHandleEventAction::pick() {
  // Set before the early return, so a pick that finds nothing is remembered too and not repeated
  // for each node that asks.
  pickValid = TRUE;
  pickedPoint = nullptr;
  // Without an event or a scene there is nothing to pick under.
  if (event == nullptr || pickRoot == nullptr) return;
  pickAct->setPoint(event->getPosition());
  pickAct->setRadius(pickRadius);
  SoPath *path = getWhatAppliedTo() == PATH ? getPathAppliedTo() : nullptr;
  // Where the pick root lies on the applied path: 0 at its head, -1 off it.
  int rootIndex = -1;
  for (int i = 0; path != nullptr && i < path->getFullLength(); i++) {
    if (path->getNode(i) == pickRoot) {
      rootIndex = i;
      break;
    }
  }
  if (rootIndex == 0) {
    pickAct->apply(path);
  } else if (rootIndex > 0) {
    // For a path A, B, C with pick root B, rootIndex is 1 and the copy holds B, C. The pick then
    // starts at the root but still follows the applied path.
    SoPath *below = path->copy(rootIndex);
    below->ref();
    pickAct->apply(below);
    below->unref();
  } else {
    pickAct->apply(pickRoot);
  }
  pickedPoint = pickAct->getPickedPoint(0);
}

SoPickedPoint *SoHandleEventAction::getPickedPoint() {
  if (!pickValid) pick();
  return pickedPoint;
}

const SoPickedPointList &SoHandleEventAction::getPickedPointList() {
  getPickedPoint();
  return pickAct->getPickedPointList();
}

void SoHandleEventAction::beginTraversal(SoNode *node) {
  // Needed even when the node is the same as last time, since this call is what invalidates the
  // previous event's pick.
  setPickRoot(node);
  SoViewportRegionElement::set(getState(), vpRegion);
  if (grabber != nullptr) {
    traverse(grabber);
    if (isHandled()) return;
  }
  traverse(node);
}
