#include "VrmlSeparator.h"

#include "SoBoundingBoxCache.h"
#include "SoCallbackAction.h"
#include "SoCacheElement.h"
#include "SoCullVolumeElement.h"
#include "SoEmissiveColorElement.h"
#include "SoGLCacheList.h"
#include "SoGLRenderAction.h"
#include "SoGLRenderCache.h"
#include "SoGetBoundingBoxAction.h"
#include "SoLocalBBoxMatrixElement.h"
#include "SoModelMatrixElement.h"
#include "SoPath.h"
#include "SoRayPickAction.h"
#include "SoReadBudget.h"
#include "SoState.h"
#include "SoViewportRegionElement.h"
#include "VrmlBox3f.h"

SoType VrmlSeparator::classTypeId;
int VrmlSeparator::cullBits = 7;
int VrmlSeparator::forcePickTraversal = 0;

void VrmlSeparator::initClass() {
  classTypeId = SoType::createType(SoSeparator::getClassTypeId(), "Separator", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
  SoType::overrideType(SoSeparator::getClassTypeId(), createInstance);
}

VrmlSeparator::VrmlSeparator() = default;

VrmlSeparator::VrmlSeparator(int nChildren) : SoSeparator(nChildren) {}

VrmlSeparator::~VrmlSeparator() = default;

void VrmlSeparator::deleteCacheList() {
  delete cacheList;
  cacheList = new SoGLCacheList(getNumRenderCaches());
}

void VrmlSeparator::GLRender(SoGLRenderAction *action) {
  SoState *state = action->getState();
  const SoEmissiveColorElement *emissive = SoEmissiveColorElement::getInstance(state);
  bool forced = emissive != nullptr && emissive->isOverridden();

  int last = 0;
  TraversalCode code = getTraversalCode(action, last);
  if (code == NONE) return;
  bool cacheOpen = SoCacheElement::anyOpen(state);
  bool wanted = code == ALL_CHILDREN && renderCaching.getValue() != OFF && !cacheOpen && !forced;
  bool canCache = wanted && !cachingDeferred;
  bool canCall = code == ALL_CHILDREN;
  // No enclosing separator may keep a recording made in the highlight colour.
  if (forced && cacheOpen) SoCacheElement::invalidate(state);

  bool culling = renderCulling.getValue() == ON;
  int savedBits = cullBits;
  if (culling && cullBits != 0 && cullTest(action)) {
    cullBits = savedBits;
    return;
  }

  state->push();
  if (!canCache) {
    if (!canCall || !getCacheList()->call(action)) {
      if (code == PATH_CHILDREN)
        children->traverse(action, 0, last);
      else
        SoGroup::GLRender(action);
      // Drawn whole without a cache of its own: the children's caches
      // stand, and a recording of this one calls them. Ended inside, it
      // waits for them.
      if (wanted) cachingDeferred = action->hasTerminated() || cutShort >= 2;
    }
    state->pop();
  } else if (getCacheList()->call(action)) {
    state->pop();
  } else {
    cacheList->open(action, renderCaching.getValue() == AUTO);
    SoGLRenderCache *recording = nullptr;
    if (SoCacheElement::anyOpen(state)) {
      const SoCacheElement *elt =
          static_cast<const SoCacheElement *>(state->getConstElement(SoCacheElement::getClassStackIndex()));
      recording = static_cast<SoGLRenderCache *>(elt->getCache());
      recording->ref();
    }
    SoGroup::GLRender(action);
    state->pop();
    cacheList->close(action);
    // A render ended inside it (or a list stopped for its size) leaves
    // no whole recording: the children record theirs first.
    if (action->hasTerminated() || (recording != nullptr && !recording->isClosed())) {
      cachingDeferred = TRUE;
      if (recording != nullptr && cutShort < 2) cutShort++;
    }
    if (recording != nullptr) recording->unref(state);
  }
  if (culling) cullBits = savedBits;
}

SbBool VrmlSeparator::cullTest(SoGLRenderAction *action) {
  SoState *state = action->getState();
  SbViewVolume volume;
  if (!SoCullVolumeElement::get(state, volume)) return FALSE;
  SbBox3f box;
  if (bboxCache != nullptr && bboxCache->isValid(state)) {
    box = bboxCache->getBox().project();
    box.transform(SoModelMatrixElement::get(state));
  } else {
    SoGetBoundingBoxAction bba(SoViewportRegionElement::get(state));
    SoPath *path = action->getCurPath()->copy();
    path->ref();
    bba.apply(path);
    path->unref();
    box = bba.getBoundingBox();
  }
  if (box.isEmpty()) return FALSE;
  return VrmlBox3f(box).outside(volume.getMatrix(), cullBits);
}

namespace {
// The pass over children in force (VrmlSeparator::PassingOver).
SoCallbackAction *passingAction = nullptr;
VrmlSeparator::PassingOver::Skips passingSkips = nullptr;
void *passingData = nullptr;
}  // namespace

VrmlSeparator::PassingOver::PassingOver(SoCallbackAction *action, Skips skips, void *data)
    : savedAction(passingAction), savedSkips(passingSkips), savedData(passingData) {
  passingAction = action;
  passingSkips = skips;
  passingData = data;
}

VrmlSeparator::PassingOver::~PassingOver() {
  passingAction = savedAction;
  passingSkips = savedSkips;
  passingData = savedData;
}

void VrmlSeparator::callback(SoCallbackAction *action) {
  SoReadBudget::mayPause();
  // Pruned by a callback before it: its children are passed over.
  if (action->getCurrentResponse() == SoCallbackAction::PRUNE) return;
  int last = 0;
  if (action == passingAction && passingSkips != nullptr && getTraversalCode(action, last) == ALL_CHILDREN) {
    // As SoSeparator's traversal, each child passed over or traversed.
    const PassingOver::Skips skips = passingSkips;
    void *data = passingData;
    SoState *state = action->getState();
    state->push();
    const int n = children->getLength();
    for (int i = 0; i < n; i++) {
      if (skips(data, (*children)[i])) continue;
      children->traverse(action, i, i);
      if (action->hasTerminated()) break;
    }
    state->pop();
    return;
  }
  SoSeparator::callback(action);
}

void VrmlSeparator::getBoundingBox(SoGetBoundingBoxAction *action) {
  SoReadBudget::mayPause();
  int last = 0;
  TraversalCode code = getTraversalCode(action, last);
  if (code == NONE) return;
  if (code == PATH_CHILDREN) {
    SoState *state = action->getState();
    state->push();
    children->traverse(action, 0, last);
    state->pop();
    return;
  }
  // Caching, its rules and the rebuild are the toolkit separator's.
  SoSeparator::getBoundingBox(action);
}

void VrmlSeparator::rayPick(SoRayPickAction *action) {
  if (forcePickTraversal != 0 || pickable != 0) SoSeparator::rayPick(action);
}
