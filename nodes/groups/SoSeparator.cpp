/*
 * Runs each action over the children within a push and pop of the traversal state, except for
 * matrix gathering, and keeps two results for reuse: recorded render lists and the box of the
 * whole subgraph. An action's path first decides how far along the children it goes. Rendering
 * then tries culling, a stored list and last the children themselves. Only a bounding-box
 * traversal fills the box cache, so culling and picking that find no valid box send such an action
 * down to this node themselves. A notification from below drops these results before it travels on
 * upwards.
 */
#include "SoSeparator.h"

#include "SoBoundingBoxCache.h"
#include "SoCacheElement.h"
#include "SoCallbackAction.h"
#include "SoCamera.h"
#include "SoCullVolumeElement.h"
#include "SoGLCacheList.h"
#include "SoGLRenderCache.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoHandleEventAction.h"
#include "SoLocalBBoxMatrixElement.h"
#include "SoModelMatrixElement.h"
#include "SoNotList.h"
#include "SoNotRec.h"
#include "SoPath.h"
#include "SoRayPickAction.h"
#include "SoSearchAction.h"
#include "SoState.h"
#include "SoViewportRegionElement.h"

SO_NODE_SOURCE(SoSeparator);

int SoSeparator::numRenderCaches = 2;

namespace {
// The box of what a temporary bounding-box action finds along the path the
// action has reached (root to this separator); it builds the separator's
// cache when it may.
SbBox3f boxAlongCurrentPath(SoAction *action, const SbViewportRegion &region) {
  // The path copy ends at this separator, so the temporary action finds it at the end of its path
  // and takes all children, the one case in which getBoundingBox may fill bboxCache. The reference
  // held around apply keeps the copy alive until the box is known.
  SoGetBoundingBoxAction bba(region);
  SoPath *path = action->getCurPath()->copy();
  path->ref();
  bba.apply(path);
  path->unref();
  return bba.getBoundingBox();
}
}  // namespace

void SoSeparator::initClass() { SO_NODE_INIT_CLASS(SoSeparator, SoGroup, "Separator"); }

SoSeparator::SoSeparator() { init(); }

SoSeparator::SoSeparator(int nChildren) : SoGroup(nChildren) { init(); }

void SoSeparator::init() {
  SO_NODE_CONSTRUCTOR(SoSeparator);
  SO_NODE_ADD_FIELD(renderCaching, (AUTO));
  SO_NODE_ADD_FIELD(boundingBoxCaching, (AUTO));
  SO_NODE_ADD_FIELD(renderCulling, (AUTO));
  SO_NODE_ADD_FIELD(pickCulling, (AUTO));
  // The values have to be defined before SO_NODE_SET_ENUM_TYPE ties the fields to them by the name
  // of the enum.
  SO_NODE_DEFINE_ENUM_VALUE("CacheEnabled", "OFF", OFF);
  SO_NODE_DEFINE_ENUM_VALUE("CacheEnabled", "ON", ON);
  SO_NODE_DEFINE_ENUM_VALUE("CacheEnabled", "AUTO", AUTO);
  SO_NODE_SET_ENUM_TYPE(renderCaching, "CacheEnabled");
  SO_NODE_SET_ENUM_TYPE(boundingBoxCaching, "CacheEnabled");
  SO_NODE_SET_ENUM_TYPE(renderCulling, "CacheEnabled");
  SO_NODE_SET_ENUM_TYPE(pickCulling, "CacheEnabled");
  // The render caches are made by the first render (a world read holds
  // many separators that may never be drawn).
  cachesWhenBuilt = numRenderCaches;
  isBuiltIn = TRUE;
}

SoSeparator::~SoSeparator() {
  // The box cache is reference counted, so only this node's share is given up; the render list
  // belongs to this node alone.
  if (bboxCache != nullptr) bboxCache->unref();
  delete cacheList;
}

// The size was fixed at construction: a separator built while the count was 2 still gets room for
// 2 if the count was raised to 5 before its first render.
SoGLCacheList *SoSeparator::getCacheList() {
  if (cacheList == nullptr) cacheList = new SoGLCacheList(cachesWhenBuilt);
  return cacheList;
}

void SoSeparator::setNumRenderCaches(int howMany) { numRenderCaches = howMany < 0 ? 0 : howMany; }

// lastChild is written only for PATH_CHILDREN. With path indices 1 and 4 it becomes 4, and
// children 0 to 4 are offered the action, since those before a path child may set state it needs.
// Actions without a path, and nodes at or below the end of one, take the default branch.
SoSeparator::TraversalCode SoSeparator::getTraversalCode(SoAction *action, int &lastChild) {
  int numIndices;
  const int *indices;
  switch (action->getPathCode(numIndices, indices)) {
    case SoAction::PATH_OFF:
      return NONE;
    case SoAction::PATH_IN:
      lastChild = indices[numIndices - 1];
      return PATH_CHILDREN;
    default:
      return ALL_CHILDREN;
  }
}

// The caller has to sort out NONE first: any code but PATH_CHILDREN visits all children here.
void SoSeparator::traverseInside(SoAction *action, TraversalCode code, int lastChild) {
  SoState *state = action->getState();
  state->push();
  if (code == PATH_CHILDREN)
    children->traverse(action, 0, lastChild);
  else
    children->traverse(action);
  state->pop();
}

void SoSeparator::doAction(SoAction *action) {
  int last = 0;
  TraversalCode code = getTraversalCode(action, last);
  if (code != NONE) traverseInside(action, code, last);
}

void SoSeparator::callback(SoCallbackAction *action) { doAction(action); }

void SoSeparator::handleEvent(SoHandleEventAction *action) { doAction(action); }

// Only a path that goes on into a child needs the transforms in here; in the other cases they end
// with the separator and the matrix stays as it was. No push is needed, as the traversal stops at
// the last child on the path.
void SoSeparator::getMatrix(SoGetMatrixAction *action) {
  int numIndices;
  const int *indices;
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN)
    children->traverse(action, 0, indices[numIndices - 1]);
}

void SoSeparator::search(SoSearchAction *action) {
  int numIndices;
  const int *indices;
  // A search of everything enters even a separator that lies off the path.
  if (!action->isSearchingAll() && action->getPathCode(numIndices, indices) == SoAction::PATH_OFF) return;
  SoState *state = action->getState();
  state->push();
  SoGroup::search(action);
  state->pop();
}

void SoSeparator::GLRender(SoGLRenderAction *action) {
  int last = 0;
  TraversalCode code = getTraversalCode(action, last);
  if (code == NONE) return;
  SoState *state = action->getState();
  // Only ON culls a render. AUTO does not, although it does allow culling in rayPick.
  if (renderCulling.getValue() == ON && cullTest(action)) return;

  // A stored list holds all children, so a render limited to part of them neither replays nor
  // records one.
  if (code == PATH_CHILDREN) {
    state->push();
    children->traverse(action, 0, last);
    state->pop();
    return;
  }

  // While an enclosing separator is recording, none is opened here: OpenGL display lists can't be
  // recorded one inside another.
  SbBool canCache = renderCaching.getValue() != OFF && !SoCacheElement::anyOpen(state);

  state->push();
  // A stored list is tried whatever canCache says; canCache governs only the recording of a new
  // one. The getCacheList call also makes the list object, which the direct uses of cacheList
  // below depend on.
  if (getCacheList()->call(action)) {
    state->pop();
    return;
  }
  if (canCache) {
    cacheList->open(action, renderCaching.getValue() == AUTO);
    try {
      SoGroup::GLRender(action);
    } catch (...) {
      // Left by an exception (memory that ran out): what it recorded goes.
      SoGLRenderCache::dropOpenCache(state);
      cacheList->close(action);
      throw;
    }
    // The pop comes before the close so that any GL calls it makes to undo the children's state
    // are recorded too and happen again on replay.
    state->pop();
    cacheList->close(action);
  } else {
    SoGroup::GLRender(action);
    state->pop();
  }
}

SbBool SoSeparator::cullTest(SoGLRenderAction *action) {
  SoState *state = action->getState();
  SbViewVolume volume;
  // Without a cull volume nothing can be ruled out, so the subgraph is drawn.
  if (!SoCullVolumeElement::get(state, volume)) return FALSE;
  state->push();
  SbBox3f box;
  // The cached box is in the separator's own space and needs the model matrix. The box from
  // boxAlongCurrentPath starts at the root and already includes the transforms above, so it is
  // used as it comes.
  if (bboxCache != nullptr && bboxCache->isValid(state)) {
    box = bboxCache->getBox().project();
    box.transform(SoModelMatrixElement::get(state));
  } else {
    box = boxAlongCurrentPath(action, SoViewportRegionElement::get(state));
  }
  state->pop();
  return !volume.intersect(box);
}

void SoSeparator::getBoundingBox(SoGetBoundingBoxAction *action) {
  int last = 0;
  TraversalCode code = getTraversalCode(action, last);
  if (code == NONE) return;
  // The cache must describe the whole subgraph in its own space. A partial traversal, a
  // camera-space box or a reset along the path would store something that fits only this one
  // action.
  SbBool canCache = code == ALL_CHILDREN && boundingBoxCaching.getValue() != OFF && !action->isInCameraSpace() &&
                    !action->isResetPath();
  SoState *state = action->getState();
  state->push();

  if (canCache && bboxCache != nullptr && bboxCache->isValid(state)) {
    // An enclosing cache being built has to become invalid together with this one, even though the
    // children are not visited.
    SoCacheElement::addCacheDependency(state, bboxCache);
    action->extendBy(bboxCache->getBox());
    if (bboxCache->isCenterSet()) action->setCenter(bboxCache->getCenter(), TRUE);
    state->pop();
    return;
  }
  if (!canCache) {
    SoGroup::getBoundingBox(action);
    state->pop();
    return;
  }

  // Rebuild the cache from the subgraph alone.
  SbXfBox3f saved = action->getXfBoundingBox();
  // What earlier nodes added is set aside in saved, or it would end up in this separator's cache.
  // The identity matrix below keeps transforms above out of it as well.
  action->getXfBoundingBox().makeEmpty();
  SoLocalBBoxMatrixElement::makeIdentity(state);
  if (bboxCache != nullptr) bboxCache->unref();
  // A change below (an inline's data arriving while it is traversed) drops
  // the separator's cache: the traversal holds the one it fills.
  SoBoundingBoxCache *cache = new SoBoundingBoxCache(state);
  // One reference is for bboxCache, which notify may give up during the traversal, and one for
  // this call, given back after the result is stored.
  cache->ref();
  cache->ref();
  bboxCache = cache;
  SoCacheElement::set(state, cache);
  SoGroup::getBoundingBox(action);
  state->pop();

  SbXfBox3f subgraphBox = action->getXfBoundingBox();
  SbBool centerSet = action->isCenterSet();
  SbVec3f center = action->getCenter();
  cache->set(subgraphBox, centerSet, center);
  // This has to follow the pop: only then does the state name the enclosing cache again, and not
  // the one just filled.
  SoCacheElement::addCacheDependency(state, cache);
  cache->unref();

  // The earlier box returns and the subgraph's is merged under the restored matrix: with no
  // transform, x from 0 to 1 and x from 5 to 6 give x from 0 to 6.
  action->getXfBoundingBox() = saved;
  action->extendBy(subgraphBox);
  if (centerSet) {
    // The action still holds the center as set inside the subgraph, so it is cleared and given
    // again in the outer space.
    action->resetCenter();
    action->setCenter(center, TRUE);
  }
}

void SoSeparator::rayPick(SoRayPickAction *action) {
  int last = 0;
  TraversalCode code = getTraversalCode(action, last);
  if (code == NONE) return;
  if (action->isCullingEnabled() && pickCulling.getValue() != OFF && action->hasWorldSpaceRay()) {
    SoState *state = action->getState();
    // The call is made for its side effect of filling bboxCache; the returned box is not used.
    // With boundingBoxCaching OFF the pointer can stay null, and the children are then picked
    // without culling.
    if (bboxCache == nullptr || !bboxCache->isValid(state)) boxAlongCurrentPath(action, action->getViewportRegion());
    if (bboxCache != nullptr) {
      // The cached box is in local space, so the ray is brought there before the two are compared.
      action->setObjectSpace();
      if (!action->intersect(bboxCache->getBox().project())) return;
    }
  }
  traverseInside(action, code, last);
}

namespace {
// Whether the change is one of a camera's own (its fields), come up to
// the separator through groups alone (no connection from the camera's
// fields to another node's): it changes no box but what reads the view
// the camera sets.
bool cameraChange(const SoNotList *list) {
  // A change with no known origin counts as an ordinary one, so the box is dropped.
  const SoNotRec *first = list->getFirstRec();
  if (first == nullptr || first->getBase() == nullptr || !first->getBase()->isOfType(SoCamera::getClassTypeId()))
    return false;
  // Walks back from the newest record to the camera's. Camera, group, group passes; any node in
  // between that is not a group makes the answer false.
  for (const SoNotRec *rec = list->getLastRec(); rec != nullptr && rec != first; rec = rec->getPrevious())
    if (rec->getBase() == nullptr || !rec->getBase()->isOfType(SoGroup::getClassTypeId())) return false;
  return true;
}
}  // namespace

void SoSeparator::notify(SoNotList *list) {
  // A camera moved by a viewer (each frame of a motion, each fitting of
  // its clipping planes) keeps the box of a world it is in.
  if (bboxCache != nullptr && (bboxCache->dependsOnView() || !cameraChange(list))) {
    bboxCache->unref();
    bboxCache = nullptr;
  }
  // Render lists go on every change, camera moves included.
  if (cacheList != nullptr) cacheList->invalidateAll();
  SoNode::notify(list);
}

// The four fields take their values from the file without notifying. They are switched on again
// after a failed read too, or later changes to them would go unnoticed.
SbBool SoSeparator::readInstance(SoInput *in, unsigned short flags) {
  SoSFEnum *fields[] = {&renderCaching, &boundingBoxCaching, &renderCulling, &pickCulling};
  for (SoSFEnum *f : fields) f->enableNotify(FALSE);
  SbBool ok = SoGroup::readInstance(in, flags);
  for (SoSFEnum *f : fields) f->enableNotify(TRUE);
  return ok;
}
