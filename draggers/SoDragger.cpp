/*
 * Turns mouse events into start, motion, finish and other-event callbacks and keeps the motion
 * matrix that a drag changes. A press that picks the dragger makes it the grabber, after which
 * moves and the release come straight to it. setMotionMatrix clears a cache flag and fires the
 * value-changed callbacks, through which parents follow. A child dragger's callbacks are relayed
 * to its parent, which borrows the child's event, camera and path and may take over its motion.
 * Space conversions rest on an unreferenced path to the dragger, checked and repaired before a
 * real path is made from it.
 */
#include "SoDragger.h"

#include <cmath>

#include "SbProjector.h"
#include "SoCenterballDragger.h"
#include "SoChildList.h"
#include "SoDragPointDragger.h"
#include "SoSpotLightDragger.h"
#include "SoJackDragger.h"
#include "SoDirectionalLightDragger.h"
#include "SoPointLightDragger.h"
#include "SoEvent.h"
#include "SoFieldSensor.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoHandleBoxDragger.h"
#include "SoHandleEventAction.h"
#include "SoKeyboardEvent.h"
#include "SoLocation2Event.h"
#include "SoMatrixTransform.h"
#include "SoMouseButtonEvent.h"
#include "SoNodeKitPath.h"
#include "SoPickedPoint.h"
#include "SoSearchAction.h"
#include "SoTempPath.h"
#include "SoViewVolumeElement.h"
#include "SoViewportRegionElement.h"
#include "SoSFRotation.h"
#include "SoSFVec3f.h"
#include "SoRotateSphericalDragger.h"
#include "SoRotateCylindricalDragger.h"
#include "SoRotateDiscDragger.h"
#include "SoScale1Dragger.h"
#include "SoScale2UniformDragger.h"
#include "SoScale2Dragger.h"
#include "SoScaleUniformDragger.h"
#include "SoTabBoxDragger.h"
#include "SoTabPlaneDragger.h"
#include "SoTrackballDragger.h"
#include "SoTranslate1Dragger.h"
#include "SoTranslate2Dragger.h"
#include "SoTransformBoxDragger.h"

SO_KIT_SOURCE(SoDragger);

// The smallest scale factor appendScale leaves in the combined matrix; factors at or below it are
// raised to it, since a scale of zero could not be inverted again.
float SoDragger::minScale = 0.001f;

void SoDragger::initClass() { SO_KIT_INIT_CLASS(SoDragger, SoInteractionKit, "Dragger"); }

namespace {
// The concrete dragger classes, after the base, in their fixed order.
// Those whose code is not in the program register as stand-ins under
// their names.
struct ConcreteDragger {
  const char *name;
  void (*initClass)() = nullptr;  // NULL: registered as a stand-in
};
const ConcreteDragger concreteDraggers[] = {
    {"Scale1Dragger", SoScale1Dragger::initClass},
    {"Scale2Dragger", SoScale2Dragger::initClass},
    {"Scale2UniformDragger", SoScale2UniformDragger::initClass},
    {"ScaleUniformDragger", SoScaleUniformDragger::initClass},
    {"Translate1Dragger", SoTranslate1Dragger::initClass},
    {"Translate2Dragger", SoTranslate2Dragger::initClass},
    {"RotateSphericalDragger", SoRotateSphericalDragger::initClass},
    {"RotateCylindricalDragger", SoRotateCylindricalDragger::initClass},
    {"RotateDiscDragger", SoRotateDiscDragger::initClass},
    {"DragPointDragger", SoDragPointDragger::initClass},
    {"JackDragger", SoJackDragger::initClass},
    {"HandleBoxDragger", SoHandleBoxDragger::initClass},
    {"CenterballDragger", SoCenterballDragger::initClass},
    {"TabPlaneDragger", SoTabPlaneDragger::initClass},
    {"TabBoxDragger", SoTabBoxDragger::initClass},
    {"TrackballDragger", SoTrackballDragger::initClass},
    {"PointLightDragger", SoPointLightDragger::initClass},
    {"TransformBoxDragger", SoTransformBoxDragger::initClass},
    {"DirectionalLightDragger", SoDirectionalLightDragger::initClass},
    {"SpotLightDragger", SoSpotLightDragger::initClass},
};
}  // namespace

// The base class goes first because the others derive from it. Names already registered are passed
// over, so a class set up elsewhere, or a second call, is left as it is.
void SoDragger::initClasses() {
  if (getClassTypeId().isBad()) initClass();
  for (const ConcreteDragger &d : concreteDraggers) {
    if (!SoType::fromRegisteredName(d.name).isBad()) continue;
    if (d.initClass != nullptr)
      d.initClass();
    else
      SoNode::registerPlaceholder(d.name, "Dragger", TRUE);
  }
}

SoDragger::SoDragger() {
  SO_KIT_CONSTRUCTOR(SoDragger);
  SO_KIT_ADD_CATALOG_ENTRY(motionMatrix, "SoMatrixTransform", "SoMatrixTransform", FALSE, "topSeparator",
                           "geomSeparator", FALSE);
  SO_KIT_ADD_FIELD(isActive, (FALSE));
  SO_KIT_INIT_INSTANCE();
  // The rebuilt parts table quietened the top separator field again.
  watchTopSeparator();
  worldStartingPoint.setValue(0, 0, 0);
  // A relay before any drag reads the start matrix: it starts as the identity.
  startMotionMatrix.makeIdentity();
  cachedMotionMatrix.makeIdentity();
  cachedLocalToWorld.makeIdentity();
  cachedWorldToLocal.makeIdentity();
  cachedPreMotionToWorld.makeIdentity();
  cachedWorldToPreMotion.makeIdentity();
  startLocaterPosition.setValue(0, 0);
  startCallbacks = new CallbackList;
  motionCallbacks = new CallbackList;
  finishCallbacks = new CallbackList;
  valueChangedCallbacks = new CallbackList;
  otherEventCallbacks = new CallbackList;
  setHandleEventAction(nullptr);
  setCameraInfo(nullptr);
}

SoDragger::~SoDragger() {
  if (pickPath != nullptr) pickPath->unref();
  pickPath = nullptr;
  if (activeChildDragger != nullptr) activeChildDragger->unref();
  activeChildDragger = nullptr;
  delete tempPathToThis;
  delete tempPathChildCounts;
  setNoPickedSurrogate();
  delete startCallbacks;
  delete motionCallbacks;
  delete finishCallbacks;
  delete valueChangedCallbacks;
  delete otherEventCallbacks;
}

// ---------------------------------------------------------------------------
// Callback lists

void SoDragger::CallbackList::add(SoDraggerCB *f, void *userData) {
  if (f != nullptr) entries.emplace_back(f, userData);
}

// Takes out the first entry where both function and data match. A pair added twice therefore has
// to be removed twice, and a pair that is not in the list changes nothing.
void SoDragger::CallbackList::remove(SoDraggerCB *f, void *userData) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->first == f && it->second == userData) {
      entries.erase(it);
      return;
    }
  }
}

void SoDragger::CallbackList::invoke(SoDragger *dragger) const {
  // A callback may change the list: the entries present now are called.
  const std::vector<std::pair<SoDraggerCB *, void *>> now = entries;
  // An entry removed by an earlier callback in this round is still called, and one added in this
  // round waits for the next.
  for (const auto &e : now) e.first(e.second, dragger);
}

#define SO_DRAGGER_CB_PAIR(Name, list)                                                            \
  void SoDragger::add##Name##Callback(SoDraggerCB *f, void *userData) { list->add(f, userData); } \
  void SoDragger::remove##Name##Callback(SoDraggerCB *f, void *userData) { list->remove(f, userData); }

SO_DRAGGER_CB_PAIR(Start, startCallbacks)
SO_DRAGGER_CB_PAIR(Motion, motionCallbacks)
SO_DRAGGER_CB_PAIR(Finish, finishCallbacks)
SO_DRAGGER_CB_PAIR(ValueChanged, valueChangedCallbacks)
SO_DRAGGER_CB_PAIR(OtherEvent, otherEventCallbacks)

#undef SO_DRAGGER_CB_PAIR

SbBool SoDragger::enableValueChangedCallbacks(SbBool newValue) {
  const SbBool old = valueChangedCallbacksEnabled;
  valueChangedCallbacksEnabled = newValue;
  return old;
}

void SoDragger::valueChanged() {
  if (valueChangedCallbacksEnabled == TRUE) valueChangedCallbacks->invoke(this);
}

// ---------------------------------------------------------------------------
// Events

const SoEvent *SoDragger::getEvent() const {
  return handleEventAction != nullptr ? handleEventAction->getEvent() : nullptr;
}

SbVec2s SoDragger::getLocaterPosition() {
  const SoEvent *ev = getEvent();
  if (ev == nullptr) return startLocaterPosition;
  return ev->getPosition(viewportRegion);
}

SbVec2f SoDragger::getNormalizedLocaterPosition() {
  const SoEvent *ev = getEvent();
  if (ev != nullptr) return ev->getNormalizedPosition(viewportRegion);
  const SbVec2s &size = viewportRegion.getViewportSizePixels();
  // Without an event the start position is used, scaled by hand: a start at pixel (50, 20) in a
  // 200 by 100 viewport gives (0.25, 0.2). A side of zero pixels gives 0 instead of a division by
  // zero.
  return SbVec2f(size[0] > 0 ? static_cast<float>(startLocaterPosition[0]) / size[0] : 0.0f,
                 size[1] > 0 ? static_cast<float>(startLocaterPosition[1]) / size[1] : 0.0f);
}

SbBool SoDragger::isAdequateConstraintMotion() {
  const SbVec2s now = getLocaterPosition();
  const long dx = static_cast<long>(startLocaterPosition[0]) - now[0];
  const long dy = static_cast<long>(startLocaterPosition[1]) - now[1];
  // Squared lengths are compared, which saves the root. With minGesture at 8, a move of (5, 6)
  // gives 61 against 64 and is too short; (6, 6) gives 72 and is enough.
  return dx * dx + dy * dy >= static_cast<long>(minGesture) * minGesture;
}

void SoDragger::setStartingPoint(const SoPickedPoint *newPoint) {
  if (newPoint != nullptr) worldStartingPoint = newPoint->getPoint();
}

SbVec3f SoDragger::getLocalStartingPoint() {
  SbVec3f local;
  getWorldToLocalMatrix().multVecMatrix(worldStartingPoint, local);
  return local;
}

void SoDragger::setCameraInfo(SoAction *action) {
  if (action != nullptr) {
    viewVolume = SoViewVolumeElement::get(action->getState());
    viewportRegion = SoViewportRegionElement::get(action->getState());
  } else {
    viewVolume.ortho(-1, 1, -1, 1, 1, 10);
    viewportRegion = SbViewportRegion(1, 1);
  }
  SoPath *p = createPathToThis();
  if (p != nullptr) {
    // The new path has no references; taking one and giving it back frees it. It is made only to
    // learn whether the stored path still holds, and to have it repaired on the way. When it does
    // not hold, the action's current path is used to find a new one.
    p->ref();
    p->unref();
  } else if (action != nullptr) {
    setTempPathToThis(action->getCurPath());
  }
}

void SoDragger::handleEvent(SoHandleEventAction *action) {
  // Children see the event first, so a child dragger that takes it keeps this one out. While this
  // dragger is the grabber, the children are skipped.
  if (action->getGrabber() != this) SoBaseKit::handleEvent(action);
  if (action->isHandled()) return;
  setHandleEventAction(action);
  const SoEvent *event = action->getEvent();
  if (event == nullptr) return;

  if (SoMouseButtonEvent::isButtonPressEvent(event, SoMouseButtonEvent::BUTTON1)) {
    const SoPickedPoint *picked = action->getPickedPoint();
    SoPath *pPath = picked != nullptr ? picked->getPath() : nullptr;
    SbBool grab = pPath != nullptr && pPath->containsNode(this);
    if (!grab && pPath != nullptr) {
      SoPath *owner = nullptr;
      SoPath *surrogate = nullptr;
      SbName name;
      if (isPathSurrogateInMySubgraph(pPath, owner, name, surrogate, TRUE)) {
        owner->ref();
        surrogate->ref();
        if (shouldGrabBasedOnSurrogate(pPath, surrogate)) {
          setPickedSurrogate(owner, name, surrogate);
          grab = TRUE;
        }
        owner->unref();
        surrogate->unref();
      }
    }
    if (grab) {
      // Point, path, camera and pick path must be in place before setGrabber, because taking the
      // grab runs grabEventsSetup, which reads the viewport for the start position and calls the
      // start callbacks.
      setStartingPoint(picked);
      setTempPathToThis(action->getCurPath());
      setCameraInfo(action);
      setPickPath(pPath);
      action->setGrabber(this);
      action->setHandled();
    } else {
      otherEventCallbacks->invoke(this);
    }
  } else if (event->isOfType(SoLocation2Event::getClassTypeId()) && action->getGrabber() == this) {
    locaterMoved = TRUE;
    motionCallbacks->invoke(this);
    action->setHandled();
  } else if (SoMouseButtonEvent::isButtonReleaseEvent(event, SoMouseButtonEvent::BUTTON1) &&
             action->getGrabber() == this) {
    action->setGrabber(nullptr);
    // A click without motion is left for the nodes behind.
    if (locaterMoved) action->setHandled();
  } else {
    otherEventCallbacks->invoke(this);
  }
}

void SoDragger::grabEventsSetup() {
  // The dragger changes with the mouse while it is held, so a render cache would soon be thrown
  // away. Start position and start matrix are stored before the start callbacks, which may already
  // read them or move the dragger.
  renderCaching.setValue(OFF);
  startLocaterPosition = getLocaterPosition();
  saveStartParameters();
  locaterMoved = FALSE;
  isActive.setValue(TRUE);
  startCallbacks->invoke(this);
}

void SoDragger::grabEventsCleanup() {
  isActive.setValue(FALSE);
  // The finish callbacks run before the pick path and surrogate are dropped, so they can still ask
  // what was picked; isActive is already FALSE by then.
  finishCallbacks->invoke(this);
  setPickPath(nullptr);
  setNoPickedSurrogate();
  renderCaching.setValue(AUTO);
}

SbBool SoDragger::shouldGrabBasedOnSurrogate(const SoPath *pPath, const SoPath *surrogatePath) {
  if (pPath == nullptr || surrogatePath == nullptr || !pPath->containsPath(surrogatePath)) return FALSE;
  const SoNode *surrogateTail = surrogatePath->getNode(surrogatePath->getFullLength() - 1);
  // Walks from the picked shape up towards the head. With root, surrogate, dragger, cube the other
  // dragger is met first and keeps the pick, giving FALSE; with root, surrogate, cube the
  // surrogate's tail is met first, giving TRUE. The tail is tested before the type, so a surrogate
  // that is itself a dragger is accepted.
  for (int i = pPath->getFullLength() - 1; i >= 0; i--) {
    const SoNode *n = pPath->getNode(i);
    if (n == surrogateTail) return TRUE;
    if (n->isOfType(SoDragger::getClassTypeId())) return FALSE;
  }
  return FALSE;
}

void SoDragger::setPickPath(SoPath *newPickPath) {
  // The new path is referenced before the old one is released, so setting the same path again
  // cannot delete it. setActiveChildDragger keeps the same order.
  if (newPickPath != nullptr) newPickPath->ref();
  if (pickPath != nullptr) pickPath->unref();
  pickPath = newPickPath;
}

void SoDragger::setPickedSurrogate(SoPath *pathToOwner, SbName &surrogateName, SoPath *surrogatePath) {
  if (pathToOwner != pickedSurrogateOwnerPath) {
    if (pathToOwner != nullptr) pathToOwner->ref();
    if (pickedSurrogateOwnerPath != nullptr) pickedSurrogateOwnerPath->unref();
    pickedSurrogateOwnerPath = pathToOwner;
  }
  pickedSurrogateName = surrogateName;
  if (surrogatePath != pickedSurrogatePath) {
    if (surrogatePath != nullptr) surrogatePath->ref();
    if (pickedSurrogatePath != nullptr) pickedSurrogatePath->unref();
    pickedSurrogatePath = surrogatePath;
  }
}

void SoDragger::setNoPickedSurrogate() {
  pickedSurrogateName = "";
  if (pickedSurrogateOwnerPath != nullptr) pickedSurrogateOwnerPath->unref();
  pickedSurrogateOwnerPath = nullptr;
  if (pickedSurrogatePath != nullptr) pickedSurrogatePath->unref();
  pickedSurrogatePath = nullptr;
}

void SoDragger::getBoundingBox(SoGetBoundingBoxAction *action) {
  if (ignoreInBbox) return;
  SoBaseKit::getBoundingBox(action);
}

// ---------------------------------------------------------------------------
// The path to the dragger, kept without references

namespace {
int numChildrenOf(const SoNode *node) {
  const SoChildList *children = node->getChildren();
  return children != nullptr ? children->getLength() : 0;
}
}  // namespace

SoTempPath *SoDragger::createTempPathFromFullPath(const SoPath *fullPath) const {
  const int length = fullPath->getFullLength();
  SoTempPath *path = new SoTempPath(length);
  if (length == 0) return path;
  path->setSimpleHead(fullPath->getNode(0));
  for (int i = 1; i < length; i++) path->simpleAppend(fullPath->getNode(i), fullPath->getIndex(i));
  return path;
}

void SoDragger::setTempPathToThis(const SoPath *somePath) {
  // When the given path runs through the whole stored path, that one is kept: a stored root,
  // group, dragger of length 3 forks from root, group, dragger, cube at index 2. The matrix cache
  // is dropped all the same, since transforms above the dragger may have changed without changing
  // the path.
  if (tempPathToThis != nullptr && somePath != nullptr &&
      tempPathToThis->findFork(somePath) == tempPathToThis->getFullLength() - 1) {
    preMotionCacheValid = FALSE;
    return;
  }
  delete tempPathToThis;
  tempPathToThis = nullptr;
  delete tempPathChildCounts;
  tempPathChildCounts = nullptr;

  const SoPath *full = somePath;
  if (full != nullptr && full->containsNode(this)) {
    tempPathToThis = createTempPathFromFullPath(full);
    while (tempPathToThis->getTail() != this) tempPathToThis->simplePop();
  } else if (full != nullptr && full->getFullLength() > 0) {
    // The path misses this dragger, so the scene below its head is searched. Child searching is
    // switched on to reach draggers hidden inside node kits, and the earlier setting is restored
    // because it is shared by the kits.
    static SoSearchAction *search = nullptr;
    if (search == nullptr) search = new SoSearchAction;
    search->reset();
    search->setNode(this);
    search->setInterest(SoSearchAction::INTEREST_FIRST);
    const SbBool oldSearching = SoBaseKit::isSearchingChildren();
    SoBaseKit::setSearchingChildren(TRUE);
    search->apply(full->getHead());
    SoBaseKit::setSearchingChildren(oldSearching);
    if (search->getPath() != nullptr) tempPathToThis = createTempPathFromFullPath(search->getPath());
    search->reset();
  }
  if (tempPathToThis != nullptr) {
    tempPathChildCounts = new std::vector<int>;
    for (int i = 0; i < tempPathToThis->getFullLength(); i++)
      tempPathChildCounts->push_back(numChildrenOf(tempPathToThis->getNode(i)));
  }
  preMotionCacheValid = FALSE;
}

// Checks each step from the dragger up to the head against the children the parents have now, and
// corrects indices that have shifted. If a child is no longer under its parent, the stored path is
// deleted and FALSE returned; callers then work without a path.
SbBool SoDragger::isTempPathToThisOk() {
  if (tempPathToThis == nullptr || tempPathChildCounts == nullptr) return FALSE;
  const int length = tempPathToThis->getFullLength();
  SbBool ok = length > 0 && tempPathToThis->getTail() == this;
  std::vector<int> indices(static_cast<size_t>(length), -1);
  for (int i = length - 1; ok && i > 0; i--) {
    SoNode *child = tempPathToThis->getNode(i);
    SoNode *parent = tempPathToThis->getNode(i - 1);
    const SoChildList *children = parent->getChildren();
    if (children == nullptr) {
      ok = FALSE;
      break;
    }
    const int n = children->getLength();
    const int m = (*tempPathChildCounts)[static_cast<size_t>(i - 1)];
    const int k = tempPathToThis->getIndex(i);
    if (n == m && k >= 0 && k < n && (*children)[k] == child) {
      indices[static_cast<size_t>(i)] = k;
      continue;
    }
    int guess = k;
    if (n != m) {
      (*tempPathChildCounts)[static_cast<size_t>(i - 1)] = n;
      // The change in the count is taken as a shift: a child noted at index 2 of 4, with 5
      // children now, is first looked for at index 3.
      guess = k + (n - m);
    }
    int found = -1;
    // Searches outwards from the guess, one place further on both sides each round, and ends once
    // both sides are outside the list. From guess 3 among 5 children the order is 3, 2, 4, 1, 0.
    for (int r = 0; found < 0; r++) {
      const int below = guess - r;
      const int above = guess + r;
      if (below < 0 && above >= n) break;
      if (below >= 0 && below < n && (*children)[below] == child)
        found = below;
      else if (above >= 0 && above < n && (*children)[above] == child)
        found = above;
    }
    if (found < 0) ok = FALSE;
    indices[static_cast<size_t>(i)] = found;
  }
  if (!ok) {
    delete tempPathToThis;
    tempPathToThis = nullptr;
    delete tempPathChildCounts;
    tempPathChildCounts = nullptr;
    return FALSE;
  }
  // Corrected indices are written back by rebuilding the path.
  SbBool changed = FALSE;
  for (int i = 1; i < length; i++)
    if (indices[static_cast<size_t>(i)] != tempPathToThis->getIndex(i)) changed = TRUE;
  if (changed) {
    std::vector<SoNode *> nodes;
    for (int i = 0; i < length; i++) nodes.push_back(tempPathToThis->getNode(i));
    tempPathToThis->setSimpleHead(nodes[0]);
    for (int i = 1; i < length; i++)
      tempPathToThis->simpleAppend(nodes[static_cast<size_t>(i)], indices[static_cast<size_t>(i)]);
  }
  return TRUE;
}

// Makes a referencing SoPath from the stored one, or returns null when that no longer holds. The
// indices are used as they are, so the check that corrects them must come first. The result has no
// references yet; the caller has to take and release one.
SoPath *SoDragger::createPathToThis() {
  if (!isTempPathToThisOk()) return nullptr;
  SoPath *path = new SoPath(tempPathToThis->getFullLength());
  path->setHead(tempPathToThis->getHead());
  for (int i = 1; i < tempPathToThis->getFullLength(); i++) path->append(tempPathToThis->getIndex(i));
  return path;
}

// ---------------------------------------------------------------------------
// Motion matrix and spaces

const SbMatrix &SoDragger::getMotionMatrix() {
  SoNode *node = motionMatrix.getValue();
  if (node == nullptr) node = getAnyPart("motionMatrix", TRUE, FALSE, FALSE);
  return static_cast<SoMatrixTransform *>(node)->matrix.getValue();
}

void SoDragger::setMotionMatrix(const SbMatrix &newMatrix) {
  // An unchanged matrix fires no callbacks, which ends the round from fields to matrix and back to
  // fields.
  if (getMotionMatrix() == newMatrix) return;
  // A degenerate step (a projection without a point, a zero radius) never
  // reaches the matrix or the fields that follow it.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (!std::isfinite(newMatrix[i][j])) return;
  static_cast<SoMatrixTransform *>(motionMatrix.getValue())->matrix.setValue(newMatrix);
  // The cache flag is cleared before the callbacks run, because they may ask for local or world
  // matrices and must get the new ones.
  motionCacheValid = FALSE;
  valueChanged();
}

void SoDragger::saveStartParameters() { startMotionMatrix = getMotionMatrix(); }

void SoDragger::validateMatrices() {
  if (preMotionCacheValid && motionCacheValid) return;
  if (!preMotionCacheValid) {
    SoPath *path = createPathToThis();
    if (path != nullptr) {
      path->ref();
      static SoGetMatrixAction *matrixAction = nullptr;
      if (matrixAction == nullptr) matrixAction = new SoGetMatrixAction(viewportRegion);
      matrixAction->setViewportRegion(viewportRegion);
      matrixAction->apply(path);
      cachedPreMotionToWorld = matrixAction->getMatrix();
      cachedWorldToPreMotion = matrixAction->getInverse();
      path->unref();
    } else {
      cachedPreMotionToWorld.makeIdentity();
      cachedWorldToPreMotion.makeIdentity();
    }
  }
  if (!motionCacheValid) cachedMotionMatrix = getMotionMatrix();
  // Points are rows multiplied from the left, so the motion matrix comes first. With a motion of 1
  // along x under a parent scale of 2, the local origin goes to (1, 0, 0) and then to (2, 0, 0) in
  // the world.
  cachedLocalToWorld = cachedMotionMatrix * cachedPreMotionToWorld;
  cachedWorldToLocal = cachedWorldToPreMotion * cachedMotionMatrix.inverse();
  preMotionCacheValid = TRUE;
  motionCacheValid = TRUE;
}

SbMatrix SoDragger::getLocalToWorldMatrix() {
  validateMatrices();
  return cachedLocalToWorld;
}

SbMatrix SoDragger::getWorldToLocalMatrix() {
  validateMatrices();
  return cachedWorldToLocal;
}

void SoDragger::transformMatrixLocalToWorld(const SbMatrix &fromMatrix, SbMatrix &toMatrix) {
  // Goes from world to local, applies the matrix there and comes back. A local move of 1 along x
  // under a scale of 2 becomes a world move of 2. The product is finished before it is stored, so
  // both arguments may be the same matrix, as in transferMotion.
  toMatrix = getWorldToLocalMatrix() * fromMatrix * getLocalToWorldMatrix();
}

void SoDragger::transformMatrixWorldToLocal(const SbMatrix &fromMatrix, SbMatrix &toMatrix) {
  toMatrix = getLocalToWorldMatrix() * fromMatrix * getWorldToLocalMatrix();
}

void SoDragger::getPartToLocalMatrix(const SbName &partName, SbMatrix &partToLocalMatrix, SbMatrix &localToPartMatrix) {
  // The paths made here take and release references to the dragger. The reference held meanwhile
  // keeps a dragger with a count of zero from being deleted, and unrefNoDelete gives it back
  // without deleting it either.
  ref();
  SoPath *pathToThis = createPathToThis();
  if (pathToThis != nullptr) pathToThis->ref();
  SoNodeKitPath *partPath = createPathToAnyPart(partName, FALSE, FALSE, FALSE, pathToThis);
  const SoNodekitCatalog *cat = getNodekitCatalog();
  if (partPath == nullptr) {
    // A name outside the catalog, such as one that reaches into a child kit, is looked up again
    // with leave to make the part. A catalog part that does not exist yet is not made.
    int p = cat->getPartNumber(partName);
    if (p < 0) {
      partPath = createPathToAnyPart(partName, TRUE, FALSE, FALSE, pathToThis);
    } else {
      const int motionPart = cat->getPartNumber("motionMatrix");
      while (partPath == nullptr && p > 0 && p != motionPart) {
        // Steps back to the part whose right sibling is p, or to p's parent, until one is found
        // that exists; its space stands in for the missing part's. Reaching the kit itself or
        // motionMatrix ends the search, and the identity is given, which makes the part's space
        // the local one.
        int q = p - 1;
        while (q > 0 && cat->getRightSiblingPartNumber(q) != p && cat->getParentPartNumber(p) != q) q--;
        p = q;
        if (p <= 0 || p == motionPart) break;
        partPath = createPathToAnyPart(cat->getName(p), FALSE, FALSE, FALSE, pathToThis);
      }
    }
  }
  if (partPath != nullptr) {
    partPath->ref();
    static SoGetMatrixAction *partAction = nullptr;
    if (partAction == nullptr) partAction = new SoGetMatrixAction(viewportRegion);
    partAction->setViewportRegion(viewportRegion);
    partAction->apply(partPath);
    const SbMatrix partToWorld = partAction->getMatrix();
    const SbMatrix worldToPart = partAction->getInverse();
    partToLocalMatrix = partToWorld * getWorldToLocalMatrix();
    localToPartMatrix = getLocalToWorldMatrix() * worldToPart;
    partPath->unref();
  } else {
    partToLocalMatrix.makeIdentity();
    localToPartMatrix.makeIdentity();
  }
  if (pathToThis != nullptr) pathToThis->unref();
  unrefNoDelete();
}

void SoDragger::transformMatrixToLocalSpace(const SbMatrix &fromMatrix, SbMatrix &toMatrix,
                                            const SbName &fromSpacePartName) {
  SbMatrix partToLocal, localToPart;
  getPartToLocalMatrix(fromSpacePartName, partToLocal, localToPart);
  toMatrix = localToPart * fromMatrix * partToLocal;
}

// ---------------------------------------------------------------------------
// Matrix arithmetic

namespace {
SbBool applies(const SbMatrix *m) { return m != nullptr && !m->isIdentity(); }

SbMatrix translationMatrix(const SbVec3f &t) {
  SbMatrix m;
  m.setTranslate(t);
  return m;
}
}  // namespace

SbMatrix SoDragger::appendTranslation(const SbMatrix &mtx, const SbVec3f &translation, const SbMatrix *conversion) {
  SbVec3f d = translation;
  if (applies(conversion)) conversion->multDirMatrix(d, d);
  // The move is made in mtx's own space, so it takes on mtx's rotation and scale before it is
  // added to the translation row. With mtx a scale of 2, a move of 1 along x adds 2 to
  // result[3][0].
  if (!mtx.isIdentity()) mtx.multDirMatrix(d, d);
  SbMatrix result = mtx;
  for (int i = 0; i < 3; i++) result[3][i] += d[i];
  return result;
}

SbMatrix SoDragger::appendRotation(const SbMatrix &mtx, const SbRotation &rot, const SbVec3f &rotCenter,
                                   const SbMatrix *conversion) {
  const SbBool conv = applies(conversion);
  const SbBool centered = rotCenter != SbVec3f(0, 0, 0);
  // Built from left to right in the order points meet the steps: into the rotation's space, centre
  // to the origin, turn, back again, and then mtx. A half turn about z with centre (1, 0, 0) takes
  // the origin to (-1, 0, 0), then (1, 0, 0) and at last (2, 0, 0).
  SbMatrix result;
  result.makeIdentity();
  if (conv) result.multRight(conversion->inverse());
  if (centered) result.multRight(translationMatrix(-rotCenter));
  SbMatrix r;
  r.setRotate(rot);
  result.multRight(r);
  if (centered) result.multRight(translationMatrix(rotCenter));
  if (conv) result.multRight(*conversion);
  if (!mtx.isIdentity()) result.multRight(mtx);
  return result;
}

SbMatrix SoDragger::appendScale(const SbMatrix &mtx, const SbVec3f &scale, const SbVec3f &scaleCenter,
                                const SbMatrix *conversion) {
  const SbBool conv = applies(conversion);
  const SbBool mtxApplies = !mtx.isIdentity();
  SbMatrix scaleMatrix;
  scaleMatrix.setScale(scale);
  SbMatrix combined = scaleMatrix;
  if (conv) combined = conversion->inverse() * scaleMatrix * *conversion;
  if (mtxApplies) combined.multRight(mtx);

  SbVec3f t, s;
  SbRotation r, so;
  getTransformFast(combined, t, r, s, so);
  SbVec3f clamped = s;
  for (int i = 0; i < 3; i++)
    if (clamped[i] <= minScale) clamped[i] = minScale;
  SbVec3f newScale = scale;
  if (!(clamped == s)) {
    // Works the clamped factors back into the space of the scale argument. With mtx a scale of
    // 0.01 and a scale argument of 0.05, the product 0.0005 is raised to 0.001, and removing mtx
    // leaves 0.1 as the new scale. Without clamping, the given scale is used unaltered.
    SbMatrix m;
    m.setTransform(t, r, clamped, so, SbVec3f(0, 0, 0));
    if (mtxApplies) m.multRight(mtx.inverse());
    if (conv) m = *conversion * m * conversion->inverse();
    newScale.setValue(m[0][0], m[1][1], m[2][2]);
  }
  SbMatrix x;
  x.setScale(newScale);
  if (scaleCenter != SbVec3f(0, 0, 0)) x = translationMatrix(-scaleCenter) * x * translationMatrix(scaleCenter);
  SbMatrix result = x;
  if (conv) result = conversion->inverse() * x * *conversion;
  if (mtxApplies) result.multRight(mtx);
  return result;
}

void SoDragger::getTransformFast(const SbMatrix &mtx, SbVec3f &translation, SbRotation &rotation, SbVec3f &scaleFactor,
                                 SbRotation &scaleOrientation) {
  const SbBool lastColumnPlain = mtx[0][3] == 0.0f && mtx[1][3] == 0.0f && mtx[2][3] == 0.0f && mtx[3][3] == 1.0f;
  SbVec3f x(mtx[0][0], mtx[0][1], mtx[0][2]);
  SbVec3f y(mtx[1][0], mtx[1][1], mtx[1][2]);
  SbVec3f z(mtx[2][0], mtx[2][1], mtx[2][2]);
  auto dot = [](const SbVec3f &a, const SbVec3f &b) {
    return static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] + static_cast<double>(a[2]) * b[2];
  };
  if (lastColumnPlain && std::fabs(dot(x, y)) <= 1e-5 && std::fabs(dot(y, z)) <= 1e-5) {
    scaleOrientation.setValue(0, 0, 0, 1);
    translation.setValue(mtx[3][0], mtx[3][1], mtx[3][2]);
    scaleFactor.setValue(x.length(), y.length(), z.length());
    x.normalize();
    y.normalize();
    z.normalize();
    SbMatrix rows(x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0, 0, 0, 0, 1);
    rotation.setValue(rows);
    return;
  }
  SbMatrix r, u, proj;
  SbVec3f s, t;
  mtx.factor(r, s, u, t, proj);
  translation = t;
  scaleFactor = s;
  rotation.setValue(u);
  // factor gives the matrix as r, scale, transposed r, u and translation, whereas setTransform
  // puts the inverse of the scale orientation first; the orientation is therefore the transpose of
  // r.
  scaleOrientation.setValue(r.transpose());
}

void SoDragger::getTransformFast(const SbMatrix &mtx, SbVec3f &translation, SbRotation &rotation, SbVec3f &scaleFactor,
                                 SbRotation &scaleOrientation, const SbVec3f &center) {
  if (center == SbVec3f(0, 0, 0)) {
    getTransformFast(mtx, translation, rotation, scaleFactor, scaleOrientation);
    return;
  }
  // Taking the centre's shift off both ends leaves a transform about the origin. A half turn about
  // z around (1, 0, 0) moves the origin to (2, 0, 0), yet comes out here with translation zero.
  const SbMatrix m = translationMatrix(center) * mtx * translationMatrix(-center);
  getTransformFast(m, translation, rotation, scaleFactor, scaleOrientation);
}

void SoDragger::workValuesIntoTransform(SbMatrix &mtx, const SbVec3f *translationPtr, const SbRotation *rotationPtr,
                                        const SbVec3f *scaleFactorPtr, const SbRotation *scaleOrientationPtr,
                                        const SbVec3f *centerPtr) {
  const SbVec3f center = centerPtr != nullptr ? *centerPtr : SbVec3f(0, 0, 0);
  SbVec3f t, s;
  SbRotation r, so;
  // The matrix is taken apart, the given values replace their pieces, and a null pointer keeps the
  // piece found. The centre cannot be read from a matrix, so a null one counts as the origin, and
  // the same centre is used for taking apart and putting together.
  getTransformFast(mtx, t, r, s, so, center);
  if (translationPtr != nullptr) t = *translationPtr;
  if (rotationPtr != nullptr) r = *rotationPtr;
  if (scaleFactorPtr != nullptr) s = *scaleFactorPtr;
  if (scaleOrientationPtr != nullptr) so = *scaleOrientationPtr;
  mtx.setTransform(t, r, s, so, center);
}

void SoDragger::workFieldsIntoTransform(SbMatrix &mtx) {
  // A dragger without a field of this name gives a null pointer, so that piece of the matrix
  // stays. The value is stored in the caller's variable, which must outlive the use of the
  // pointer. The cast relies on fields of these names having these types.
  auto vec = [this](const char *name, SbVec3f &out) -> const SbVec3f * {
    SoField *f = getField(name);
    if (f == nullptr) return nullptr;
    out = static_cast<SoSFVec3f *>(f)->getValue();
    return &out;
  };
  auto rot = [this](const char *name, SbRotation &out) -> const SbRotation * {
    SoField *f = getField(name);
    if (f == nullptr) return nullptr;
    out = static_cast<SoSFRotation *>(f)->getValue();
    return &out;
  };
  SbVec3f t, s, c;
  SbRotation r, so;
  const SbVec3f *tp = vec("translation", t);
  const SbRotation *rp = rot("rotation", r);
  const SbVec3f *sp = vec("scaleFactor", s);
  const SbRotation *sop = rot("scaleOrientation", so);
  const SbVec3f *cp = vec("center", c);
  workValuesIntoTransform(mtx, tp, rp, sp, sop, cp);
}

// ---------------------------------------------------------------------------
// Child draggers

void SoDragger::registerChildDragger(SoDragger *child) {
  child->addValueChangedCallback(&SoDragger::childTransferMotionAndValueChangedCB, this);
  child->addStartCallback(&SoDragger::childStartCB, this);
  child->addMotionCallback(&SoDragger::childMotionCB, this);
  child->addFinishCallback(&SoDragger::childFinishCB, this);
  child->addOtherEventCallback(&SoDragger::childOtherEventCB, this);
}

// Removal goes by function and data, so a child must be unregistered with the method that matches
// its registration.
void SoDragger::unregisterChildDragger(SoDragger *child) {
  child->removeValueChangedCallback(&SoDragger::childTransferMotionAndValueChangedCB, this);
  child->removeStartCallback(&SoDragger::childStartCB, this);
  child->removeMotionCallback(&SoDragger::childMotionCB, this);
  child->removeFinishCallback(&SoDragger::childFinishCB, this);
  child->removeOtherEventCallback(&SoDragger::childOtherEventCB, this);
}

void SoDragger::registerChildDraggerMovingIndependently(SoDragger *child) {
  child->addValueChangedCallback(&SoDragger::childValueChangedCB, this);
  child->addStartCallback(&SoDragger::childStartCB, this);
  child->addMotionCallback(&SoDragger::childMotionCB, this);
  child->addFinishCallback(&SoDragger::childFinishCB, this);
  child->addOtherEventCallback(&SoDragger::childOtherEventCB, this);
}

void SoDragger::unregisterChildDraggerMovingIndependently(SoDragger *child) {
  child->removeValueChangedCallback(&SoDragger::childValueChangedCB, this);
  child->removeStartCallback(&SoDragger::childStartCB, this);
  child->removeMotionCallback(&SoDragger::childMotionCB, this);
  child->removeFinishCallback(&SoDragger::childFinishCB, this);
  child->removeOtherEventCallback(&SoDragger::childOtherEventCB, this);
}

void SoDragger::setActiveChildDragger(SoDragger *newChildDragger) {
  if (newChildDragger != nullptr) newChildDragger->ref();
  if (activeChildDragger != nullptr) activeChildDragger->unref();
  activeChildDragger = newChildDragger;
}

// Runs step on the parent as though the event had come to it directly, with the child's action,
// camera and path. Relays can nest, since a step may move the child and set off another one, so
// the earlier active child is put back at the end; the extra reference keeps it alive while
// another takes its place.
void SoDragger::relayFromChild(SoDragger *child, void (*step)(SoDragger *parent, SoDragger *child)) {
  SoDragger *saved = activeChildDragger;
  if (saved != nullptr) saved->ref();
  setActiveChildDragger(child);
  setHandleEventAction(child->handleEventAction);
  viewVolume = child->viewVolume;
  viewportRegion = child->viewportRegion;
  SoPath *path = child->createPathToThis();
  if (path != nullptr) path->ref();
  setTempPathToThis(path);
  if (path != nullptr) path->unref();
  step(this, child);
  setActiveChildDragger(saved);
  if (saved != nullptr) saved->unref();
}

void SoDragger::childStartCB(void *parentDragger, SoDragger *child) {
  SoDragger *parent = static_cast<SoDragger *>(parentDragger);
  // The start matrix is saved before the callbacks run, because transferMotion builds each later
  // step upon it.
  parent->saveStartParameters();
  parent->relayFromChild(child, [](SoDragger *p, SoDragger *c) {
    p->setStartingPoint(c->getWorldStartingPoint());
    p->renderCaching.setValue(OFF);
    p->startCallbacks->invoke(p);
  });
}

void SoDragger::childMotionCB(void *parentDragger, SoDragger *child) {
  static_cast<SoDragger *>(parentDragger)->relayFromChild(child, [](SoDragger *p, SoDragger *) {
    p->motionCallbacks->invoke(p);
  });
}

void SoDragger::childFinishCB(void *parentDragger, SoDragger *child) {
  static_cast<SoDragger *>(parentDragger)->relayFromChild(child, [](SoDragger *p, SoDragger *) {
    p->renderCaching.setValue(AUTO);
    p->finishCallbacks->invoke(p);
  });
}

void SoDragger::childOtherEventCB(void *parentDragger, SoDragger *child) {
  static_cast<SoDragger *>(parentDragger)->relayFromChild(child, [](SoDragger *p, SoDragger *) {
    p->otherEventCallbacks->invoke(p);
  });
}

void SoDragger::childValueChangedCB(void *parentDragger, SoDragger *child) {
  static_cast<SoDragger *>(parentDragger)->relayFromChild(child, [](SoDragger *p, SoDragger *) { p->valueChanged(); });
}

void SoDragger::childTransferMotionAndValueChangedCB(void *parentDragger, SoDragger *child) {
  static_cast<SoDragger *>(parentDragger)->relayFromChild(child, [](SoDragger *p, SoDragger *c) {
    // setMotionMatrix inside transferMotion would fire the callbacks itself; they are held back so
    // that one call follows once the transfer is complete.
    const SbBool old = p->enableValueChangedCallbacks(FALSE);
    p->transferMotion(c);
    p->enableValueChangedCallbacks(old);
    p->valueChanged();
  });
}

void SoDragger::transferMotion(SoDragger *child) {
  SbMatrix childMotion = child->getMotionMatrix();
  const SbBool childMoved = !childMotion.isIdentity();
  if (!childMoved && getMotionMatrix() == startMotionMatrix) return;
  if (childMoved) {
    // Returning the child to the identity fires its value-changed callbacks. With this parent
    // registered for them, transferMotion is entered again, finds a resting child and puts the
    // parent back to its start matrix, so the conversion below is made in the space the drag began
    // in.
    child->setMotionMatrix(SbMatrix::identity());
    child->transformMatrixLocalToWorld(childMotion, childMotion);
    transformMatrixWorldToLocal(childMotion, childMotion);
  }
  // The child's motion counts from the start of the drag, so it is set on the start matrix and not
  // on the current one: a start of 3 along x and child motions of 2, then 4, give 5, then 7.
  SbMatrix newMotion = startMotionMatrix;
  if (childMoved) newMotion.multLeft(childMotion);
  setMotionMatrix(newMotion);
  child->preMotionCacheValid = FALSE;
}

// ---------------------------------------------------------------------------
// Writing

void SoDragger::setDefaultOnNonWritingFields() {
  if (!(isActive.isConnected() && isActive.isConnectionEnabled()) && !isActive.getValue()) isActive.setDefault(TRUE);
  // Marks a field as default, and so not to be written, when its value is neutral within the
  // tolerance. Draggers without the field are passed over, and so is a field with an enabled
  // connection.
  auto settle = [this](const char *name, auto test) {
    SoField *f = getField(name);
    if (f == nullptr || (f->isConnected() && f->isConnectionEnabled())) return;
    if (test(f)) f->setDefault(TRUE);
  };
  settle("rotation",
         [](SoField *f) { return static_cast<SoSFRotation *>(f)->getValue().equals(SbRotation::identity(), 1e-5f); });
  settle("translation",
         [](SoField *f) { return static_cast<SoSFVec3f *>(f)->getValue().equals(SbVec3f(0, 0, 0), 1e-5f); });
  settle("scaleFactor",
         [](SoField *f) { return static_cast<SoSFVec3f *>(f)->getValue().equals(SbVec3f(1, 1, 1), 1e-5f); });
  settle("center", [](SoField *f) { return static_cast<SoSFVec3f *>(f)->getValue().equals(SbVec3f(0, 0, 0), 1e-5f); });
  // A dragger that has not moved has nothing to say with its motion matrix:
  // reading it back makes the identity again. So a child dragger at rest
  // does not force its parent to write it.
  SoMatrixTransform *mt = static_cast<SoMatrixTransform *>(motionMatrix.getValue());
  if (mt != nullptr && !(mt->matrix.isConnected() && mt->matrix.isConnectionEnabled()) &&
      mt->matrix.getValue() == SbMatrix::identity() && mt->getName().getLength() == 0)
    motionMatrix.setDefault(TRUE);
  SoInteractionKit::setDefaultOnNonWritingFields();
}

SbBool SoDragger::setUpFieldConnections(SbBool onOff, SbBool doItAlways, SoFieldSensor *sensor, SoField *field) {
  return setUpFieldConnections(onOff, doItAlways, {{sensor, field}});
}

SbBool SoDragger::setUpFieldConnections(SbBool onOff, SbBool doItAlways,
                                        std::initializer_list<std::pair<SoFieldSensor *, SoField *>> sensors) {
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  if (onOff) {
    // The qualified call bypasses a subclass's own setUpConnections. When switching on, the fields
    // are worked into the matrix before the sensors are attached here; when switching off, the
    // sensors go first, so later changes do not reach them.
    SoDragger::setUpConnections(onOff, doItAlways);
    takeFieldsIntoMotionMatrix();
    for (const auto &s : sensors)
      if (s.first->getAttachedField() != s.second) s.first->attach(s.second);
  } else {
    for (const auto &s : sensors)
      if (s.first->getAttachedField() != nullptr) s.first->detach();
    SoDragger::setUpConnections(onOff, doItAlways);
  }
  connectionsSetUp = onOff;
  return !onOff;
}

void SoDragger::takeFieldsIntoMotionMatrix() {
  SbMatrix motion = getMotionMatrix();
  workFieldsIntoTransform(motion);
  // Taking apart and putting together again is not exact: a field set to
  // the value it already stands for leaves the matrix (and the callbacks)
  // alone.
  if (motion.equals(getMotionMatrix(), 1e-6f)) return;
  setMotionMatrix(motion);
}

SbBool SoDragger::isFinite(const SbVec3f &v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

SbBool SoDragger::projectLocater(SbProjector *projector, SbVec3f &localPoint) {
  // View volume and space are set on each call, since the motion matrix may have changed since the
  // last. A miss or a point that is not finite returns FALSE and leaves localPoint as it was.
  projector->setViewVolume(getViewVolume());
  projector->setWorkingSpace(getLocalToWorldMatrix());
  const SbVec3f q = projector->project(getNormalizedLocaterPosition());
  if (projector->lastProjectionMissed() || !isFinite(q)) return FALSE;
  localPoint = q;
  return TRUE;
}

void SoDragger::splitMotionMatrix(SbVec3f &translation, SbRotation &rotation, SbVec3f &scaleFactor) {
  SbRotation scaleOrientation;
  getTransformFast(getMotionMatrix(), translation, rotation, scaleFactor, scaleOrientation);
}

void SoDragger::setFieldQuietly(SoFieldSensor *sensor, SoSFVec3f &field, const SbVec3f &value) {
  // While detached, the sensor does not see this write, which would otherwise be worked back into
  // the matrix it came from. An equal value is not written, so nothing connected to the field is
  // notified. The sensor ends up attached, even if it was not before.
  sensor->detach();
  if (field.getValue() != value) field = value;
  sensor->attach(&field);
}

void SoDragger::setFieldQuietly(SoFieldSensor *sensor, SoSFRotation &field, const SbRotation &value) {
  sensor->detach();
  if (field.getValue() != value) field = value;
  sensor->attach(&field);
}

void SoDragger::copyCameraInfo(const SoDragger *from, SoDragger *to) {
  to->viewVolume = from->viewVolume;
  to->viewportRegion = from->viewportRegion;
}

SbBool SoDragger::getGrabbedKeyChange(uint32_t &key) const {
  // Key presses and releases both count, and the result does not say which it was. key is left
  // alone on FALSE. The grabber test comes first and also ensures that there is an action to take
  // the event from.
  if (handleEventAction == nullptr || handleEventAction->getGrabber() != this) return FALSE;
  const SoEvent *event = getEvent();
  if (!SoKeyboardEvent::isKeyPressEvent(event, SoKeyboardEvent::ANY) &&
      !SoKeyboardEvent::isKeyReleaseEvent(event, SoKeyboardEvent::ANY))
    return FALSE;
  key = static_cast<const SoKeyboardEvent *>(event)->getKey();
  return TRUE;
}
