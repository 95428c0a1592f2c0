#include "SoGLRenderAction.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "SoAmbientColorElement.h"
#include "SoCacheElement.h"
#include "SoEmissiveColorElement.h"
#include "SoShininessElement.h"
#include "SoSpecularColorElement.h"
#include "SoCurrentGLMaterialElement.h"
#include "SoDiffuseColorElement.h"
#include "SoGLPolygonStippleElement.h"
#include "SoTextureImageElement.h"
#include "SoTransparencyElement.h"
#include "SoGLCacheContextElement.h"
#include "SoGLRenderCache.h"
#include "SoGLRenderPassElement.h"
#include "SoGLUpdateAreaElement.h"
#include "SoGetBoundingBoxAction.h"
#include "SoPath.h"
#include "SoState.h"
#include "SoViewportRegionElement.h"

SO_ACTION_SOURCE(SoGLRenderAction);

namespace {
enum Changed { TRANSPARENCY_CHANGED = 1, SMOOTHING_CHANGED = 2 };
}  // namespace

void SoGLRenderAction::initClass() {
  SO_ACTION_INIT_CLASS(SoGLRenderAction, SoAction);
  enabledElements->enable("SoGLPolygonStippleElement");
  enabledElements->enable("SoGLRenderPassElement");
  enabledElements->enable("SoViewportRegionElement");
}

SoGLRenderAction::SoGLRenderAction(const SbViewportRegion &viewportRegion, SbBool suppress)
    : vpRegion(viewportRegion),
      updateOrigin(0, 0),
      updateSize(1, 1),
      suppressInitialSends(suppress),
      abortCB(nullptr),
      abortData(nullptr),
      transpType(SCREEN_STIPPLE),
      doSmooth(FALSE),
      numPasses(1),
      curPass(0),
      passUpdate(FALSE),
      passCB(nullptr),
      passData(nullptr),
      renderingTranspObjs(FALSE),
      delayObjs(FALSE),
      sortObjs(FALSE),
      ba(nullptr),
      bboxes(nullptr),
      numBBoxes(0),
      cacheCtx(0),
      renderingDelPaths(FALSE),
      whatChanged(TRANSPARENCY_CHANGED | SMOOTHING_CHANGED),
      renderedState(nullptr) {
  SO_ACTION_CONSTRUCTOR(SoGLRenderAction);
}

SoGLRenderAction::~SoGLRenderAction() {
  delete ba;
  delete[] bboxes;
  transpObjPaths.truncate(0);
  delayedPaths.truncate(0);
}

void SoGLRenderAction::setUpdateArea(const SbVec2f &origin, const SbVec2f &size) {
  updateOrigin = origin;
  updateSize = size;
}

void SoGLRenderAction::getUpdateArea(SbVec2f &origin, SbVec2f &size) const {
  origin = updateOrigin;
  size = updateSize;
}

void SoGLRenderAction::setTransparencyType(TransparencyType type) {
  if (type == transpType) return;
  transpType = type;
  whatChanged |= TRANSPARENCY_CHANGED;
}

void SoGLRenderAction::setSmoothing(SbBool smooth) {
  if (smooth == doSmooth) return;
  doSmooth = smooth;
  whatChanged |= SMOOTHING_CHANGED;
}

void SoGLRenderAction::invalidateState() {
  SoAction::invalidateState();
  renderedState = nullptr;
  whatChanged = TRANSPARENCY_CHANGED | SMOOTHING_CHANGED;
}

SbBool SoGLRenderAction::checkAbort() {
  if (abortCB != nullptr && (*abortCB)(abortData) != 0) {
    setTerminated(TRUE);
    // Shapes ask between their primitives too: whatever a cache being built
    // holds from here on is not the whole of its part.
    if (getState() != nullptr && getState()->isCacheOpen()) SoCacheElement::invalidate(getState());
  }
  return hasTerminated();
}

void SoGLRenderAction::enableBlending(SbBool enable) { SoCurrentGLMaterialElement::setBlending(getState(), enable); }

void SoGLRenderAction::addDelayedPath(SoPath *path) {
  if (path != nullptr) delayedPaths.append(path);
}

void SoGLRenderAction::traversalAbandoned() {
  if (getState() != nullptr) SoGLRenderCache::dropOpenCache(getState());
  // (A nested application leaves what the outer one queued to it.)
  if (renderingTranspObjs || renderingDelPaths) return;
  transpObjPaths.truncate(0);
  delayedPaths.truncate(0);
}

void SoGLRenderAction::beginTraversal(SoNode *node) {
  if (renderingTranspObjs || renderingDelPaths) {
    traverse(node);
    return;
  }
  renderAllPasses(node);
}

// GL keeps whatever the last render left in it, and every separator's pop
// leaves the base level of the material and stipple elements not knowing
// what GL holds. A render on a state that already rendered therefore
// brings them back to what they stated when the state was built: material
// 0 of the base elements sent again and stippling off. The base level then
// states the same as on the first render, so that caches recorded against
// it match again instead of being rebuilt once more.
void SoGLRenderAction::restoreBaseGLState() {
  SoState *state = getState();
  const int stacks[] = {
      SoAmbientColorElement::getClassStackIndex(),    SoDiffuseColorElement::getClassStackIndex(),
      SoSpecularColorElement::getClassStackIndex(),   SoEmissiveColorElement::getClassStackIndex(),
      SoShininessElement::getClassStackIndex(),       SoCurrentGLMaterialElement::getClassStackIndex(),
      SoGLPolygonStippleElement::getClassStackIndex()};
  for (int index : stacks) {
    if (index < 0) continue;
    const SoElement *base = state->getConstElement(index);
    if (base != nullptr && base->getDepth() <= 1) const_cast<SoElement *>(base)->init(state);
  }
}

std::atomic<uint64_t> SoGLRenderAction::rendersBegun{0};

void SoGLRenderAction::renderAllPasses(SoNode *node) {
  rendersBegun.fetch_add(1, std::memory_order_relaxed);
  // A caller that keeps GL set up itself has the base elements send nothing.
  if (getState() == renderedState && getState()->getDepth() == 1 && !suppressInitialSends) {
    restoreBaseGLState();
    // The base material element forgot the blending too.
    if (whatChanged == 0 && transpType == SCREEN_STIPPLE) enableBlending(doSmooth);
  }
  renderedState = getState();
  if (whatChanged != 0) {
    switch (transpType) {
      case ADDITIVE:
      case DELAYED_ADDITIVE:
      case SORTED_ADDITIVE:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
      case BLENDED:
      case DELAYED_BLENDED:
      case SORTED_BLENDED:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
      case SCREEN_STIPPLE:
        if (doSmooth) {
          glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
          enableBlending(TRUE);
        } else {
          enableBlending(FALSE);
        }
        break;
    }
    sortObjs = (transpType == SORTED_ADDITIVE || transpType == SORTED_BLENDED);
    delayObjs = sortObjs || transpType == DELAYED_ADDITIVE || transpType == DELAYED_BLENDED;
    if (doSmooth) {
      glEnable(GL_POINT_SMOOTH);
      glEnable(GL_LINE_SMOOTH);
    } else {
      glDisable(GL_POINT_SMOOTH);
      glDisable(GL_LINE_SMOOTH);
    }
    whatChanged = 0;
  }
  SoGLCacheContextElement::set(getState(), static_cast<int>(cacheCtx), delayObjs);

  // Fewer than two passes render once, without the accumulation buffer.
  if (numPasses <= 1) {
    renderPass(node, 0);
    return;
  }
  const float scale = static_cast<float>(1.0 / numPasses);
  for (int pass = 0; pass < numPasses; pass++) {
    if (pass > 0) {
      if (passUpdate) glAccum(GL_RETURN, static_cast<float>(numPasses) / static_cast<float>(pass));
      if (passCB != nullptr)
        (*passCB)(passData);
      else
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    renderPass(node, pass);
    glAccum(pass == 0 ? GL_LOAD : GL_ACCUM, scale);
  }
  glAccum(GL_RETURN, 1.0f);
}

void SoGLRenderAction::renderPass(SoNode *node, int pass) {
  SoState *state = getState();
  curPass = pass;
  SoGLRenderPassElement::set(state, pass);
  SoViewportRegionElement::set(state, vpRegion);
  SoGLUpdateAreaElement::set(state, updateOrigin, updateSize);
  SoGLPolygonStippleElement::set(state, transpType == SCREEN_STIPPLE);
  traverse(node);

  // An aborted render draws nothing more, and its nested applications
  // would start afresh: what it queued is dropped and it stays aborted.
  if (hasTerminated()) {
    transpObjPaths.truncate(0);
    delayedPaths.truncate(0);
    return;
  }
  if (delayObjs && transpObjPaths.getLength() > 0) {
    if (transpType != SCREEN_STIPPLE) enableBlending(TRUE);
    renderTransparentObjs();
    if (transpType != SCREEN_STIPPLE) enableBlending(FALSE);
  }
  if (delayedPaths.getLength() > 0) {
    renderingDelPaths = TRUE;
    // Sorted and split by head: the paths need not share one.
    try {
      apply(delayedPaths, FALSE);
    } catch (...) {
      delayedPaths.truncate(0);
      renderingDelPaths = FALSE;
      throw;
    }
    delayedPaths.truncate(0);
    renderingDelPaths = FALSE;
  }
}

SbBool SoGLRenderAction::isShapeTransparent() const {
  SoState *state = getState();
  const SoTransparencyElement *transparency = SoTransparencyElement::getInstance(state);
  if (transparency != nullptr && (transparency->getNum() > 1 || transparency->get(0) != 0.0f)) return TRUE;
  if (SoTextureImageElement::containsTransparency(state)) return TRUE;
  const SoDiffuseColorElement *diffuse = SoDiffuseColorElement::getInstance(state);
  return diffuse != nullptr && diffuse->isPacked();
}

SbBool SoGLRenderAction::handleTransparency() {
  if (transpType == SCREEN_STIPPLE) return FALSE;
  if (!isShapeTransparent()) {
    enableBlending(FALSE);
    return FALSE;
  }
  if (!delayObjs) {
    enableBlending(TRUE);
    return FALSE;
  }
  const SoPath *current = getCurPath();
  for (int i = 0; i < transpObjPaths.getLength(); i++)
    if (*transpObjPaths[i] == *current) return TRUE;
  transpObjPaths.append(current->copy());
  if (getState()->isCacheOpen()) SoCacheElement::invalidate(getState());
  return TRUE;
}

void SoGLRenderAction::renderTransparentObjs() {
  renderingTranspObjs = TRUE;
  glDepthMask(GL_FALSE);
  delayObjs = FALSE;
  try {
    renderTransparentPaths();
  } catch (...) {
    // Left by an exception: the next render starts as this one did.
    glDepthMask(GL_TRUE);
    transpObjPaths.truncate(0);
    delayObjs = TRUE;
    renderingTranspObjs = FALSE;
    throw;
  }
  glDepthMask(GL_TRUE);
  transpObjPaths.truncate(0);
  delayObjs = TRUE;
  renderingTranspObjs = FALSE;
}

void SoGLRenderAction::renderTransparentPaths() {
  const int numPaths = transpObjPaths.getLength();
  if (!sortObjs) {
    apply(transpObjPaths, FALSE);
  } else {
    if (ba == nullptr) {
      ba = new SoGetBoundingBoxAction(vpRegion);
      ba->setInCameraSpace(TRUE);
    }
    ba->setViewportRegion(vpRegion);
    if (numBBoxes < numPaths) {
      delete[] bboxes;
      bboxes = new SbBox3f[numPaths];
      numBBoxes = numPaths;
    }
    // The far end of each box; a box that yields none sorts last.
    std::vector<float> farZ(static_cast<size_t>(numPaths));
    std::vector<bool> drawn(static_cast<size_t>(numPaths));
    for (int i = 0; i < numPaths; i++) {
      ba->apply(transpObjPaths[i]);
      bboxes[i] = ba->getXfBoundingBox().project();
      float z = bboxes[i].getMax()[2];
      farZ[size_t(i)] = (bboxes[i].isEmpty() || std::isnan(z)) ? INFINITY : z;
      drawn[size_t(i)] = false;
    }
    for (int n = 0; n < numPaths; n++) {
      int next = -1;
      for (int i = 0; i < numPaths; i++)
        if (!drawn[size_t(i)] && (next < 0 || farZ[size_t(i)] < farZ[size_t(next)])) next = i;
      drawn[size_t(next)] = true;
      apply(transpObjPaths[next]);
    }
  }
}
