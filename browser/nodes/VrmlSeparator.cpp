#include "VrmlSeparator.h"

#include <GL/gl.h>

#include "SoBoundingBoxCache.h"
#include "SoCallbackAction.h"
#include "SoCacheElement.h"
#include "SoComplexity.h"
#include "SoCone.h"
#include "SoCoordinate3.h"
#include "SoCube.h"
#include "SoCylinder.h"
#include "SoDrawStyleElement.h"
#include "SoFaceSet.h"
#include "SoIndexedFaceSet.h"
#include "SoInfo.h"
#include "SoMaterial.h"
#include "SoMaterialBinding.h"
#include "SoMatrixTransform.h"
#include "SoNormal.h"
#include "SoNormalBinding.h"
#include "SoRotation.h"
#include "SoScale.h"
#include "SoShapeHints.h"
#include "SoSphere.h"
#include "SoTransform.h"
#include "SoTranslation.h"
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
  // (Not while a cache is recorded: the recording would lack what it
  // passed over.)
  if (code == ALL_CHILDREN && !cacheOpen && !forced && renderCulling.getValue() != OFF && hiddenTest(action)) {
    if (culling) cullBits = savedBits;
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
// Whether node only draws solid shapes, inside the bounding box its
// bounding-box action finds, and sets no state beyond the separator above
// it: shapes of faces, their coordinates, normals, materials and hints,
// transforms, and separators and groups of them.
bool drawsOnly(const SoNode *node) {
  const SoType type = node->getTypeId();
  if (type == VrmlSeparator::getClassTypeId() || type == SoGroup::getClassTypeId()) {
    const SoChildList *children = node->getChildren();
    for (int i = 0; children != nullptr && i < children->getLength(); i++)
      if (!drawsOnly((*children)[i])) return false;
    return true;
  }
  static const SoType kinds[] = {SoMaterial::getClassTypeId(),
                                 SoMaterialBinding::getClassTypeId(),
                                 SoNormal::getClassTypeId(),
                                 SoNormalBinding::getClassTypeId(),
                                 SoShapeHints::getClassTypeId(),
                                 SoComplexity::getClassTypeId(),
                                 SoCoordinate3::getClassTypeId(),
                                 SoInfo::getClassTypeId(),
                                 SoTranslation::getClassTypeId(),
                                 SoRotation::getClassTypeId(),
                                 SoScale::getClassTypeId(),
                                 SoTransform::getClassTypeId(),
                                 SoMatrixTransform::getClassTypeId(),
                                 SoSphere::getClassTypeId(),
                                 SoCube::getClassTypeId(),
                                 SoCone::getClassTypeId(),
                                 SoCylinder::getClassTypeId(),
                                 SoFaceSet::getClassTypeId(),
                                 SoIndexedFaceSet::getClassTypeId()};
  for (const SoType &kind : kinds)
    if (type == kind) return true;
  return false;
}
}  // namespace

SbBool VrmlSeparator::hiddenTest(SoGLRenderAction *action) {
  if (contents == UNKNOWN) contents = drawsOnly(this) ? DRAWS_ONLY : OTHER;
  if (contents != DRAWS_ONLY || bboxCache == nullptr) return FALSE;
  SoState *state = action->getState();
  // Lines and points may reach past the box by their width.
  if (SoDrawStyleElement::get(state) != SoDrawStyleElement::FILLED || !bboxCache->isValid(state)) return FALSE;
  const SbBox3f box = bboxCache->getBox().project();
  if (box.isEmpty()) return FALSE;
  const SbVec3f &low = box.getMin(), &high = box.getMax();
  const GLfloat lowest[3] = {low[0], low[1], low[2]}, highest[3] = {high[0], high[1], high[2]};
  return glBoxHiddenKRV(lowest, highest);
}

void VrmlSeparator::notify(SoNotList *list) {
  contents = UNKNOWN;
  SoSeparator::notify(list);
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
