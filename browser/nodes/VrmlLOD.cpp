/*
 * Picks one child of a group by eye distance and hands the action to it, moving on to coarser
 * children while contents are still arriving. Rendering and picking share doAction, which chooses
 * a starting index, and attemptTraversal, which checks that child, traverses it and records it in
 * lastChild. That index limits the choice while isDegrading is set, and handleEvent sends events
 * to it without choosing again.
 */
#include "VrmlLOD.h"

#include "SbMatrix.h"
#include "SbViewVolume.h"
#include "SearchInlineAction.h"
#include "SoCacheElement.h"
#include "SoCallbackAction.h"
#include "SoChildList.h"
#include "SoGLRenderAction.h"
#include "SoHandleEventAction.h"
#include "SoModelMatrixElement.h"
#include "SoPath.h"
#include "SoRayPickAction.h"
#include "SoViewVolumeElement.h"
#include "VrmlTexture2.h"
#include "WWWInline.h"

SO_NODE_SOURCE(VrmlLOD);

float VrmlLOD::stressFactor = 1.0f;
int VrmlLOD::showLowestLODOnly = 0;
int VrmlLOD::isDegrading = 0;

void VrmlLOD::initClass() {
  classTypeId =
      SoType::createType(SoGroup::getClassTypeId(), "LOD", createInstance, static_cast<short>(nextActionMethodIndex++));
  parentFieldData = SoGroup::getFieldDataPtr();
}

VrmlLOD::VrmlLOD() : lastChild(-1), childReady(nullptr) {
  SO_NODE_CONSTRUCTOR(VrmlLOD);
  SO_NODE_ADD_FIELD(center, (0.0f, 0.0f, 0.0f));
  SO_NODE_ADD_FIELD(range, (0.0f));
  range.setNum(0);
  // Marks the empty list as the default value, so an untouched range counts as unset.
  range.setDefault(TRUE);
  isBuiltIn = TRUE;
}

VrmlLOD::~VrmlLOD() { delete childReady; }

namespace {
// The nodes of type below root, found without entering inline children.
template <class Visit>
void findBelow(SoNode *root, SoType type, Visit visit) {
  SearchInlineAction search;
  search.setType(type);
  search.setInterest(SoSearchAction::INTEREST_ALL);
  search.apply(root);
  SoPathList &paths = search.getPaths();
  for (int i = 0; i < paths.getLength(); i++) visit(paths[i]->getTail());
}
}  // namespace

SbBool VrmlLOD::attemptTraversal(SoAction *action, int index, SbBool fetch) {
  if (childReady == nullptr) childReady = new SbPList(getNumChildren());
  // The list grows on demand; a null entry means the child is not yet known to be complete, so its
  // contents are searched again.
  if (childReady->getLength() <= index) {
    for (int i = childReady->getLength(); i <= index; i++) childReady->append(nullptr);
  }
  SoNode *child = getChild(index);
  if (child == nullptr) return FALSE;
  SbBool complete = (*childReady)[index] != nullptr;
  if (!complete) {
    complete = TRUE;
    findBelow(child, WWWInline::getClassTypeId(), [&](SoNode *node) {
      WWWInline *in = static_cast<WWWInline *>(node);
      if (in->isLoaded()) return;
      complete = FALSE;
      // A request made here still leaves the child incomplete for this pass, so the caller moves
      // on to a coarser one.
      if (fetch && !in->isRequested()) in->requestChildrenFromURL();
    });
    findBelow(child, VrmlTexture2::getClassTypeId(), [&](SoNode *node) {
      VrmlTexture2 *tex = static_cast<VrmlTexture2 *>(node);
      if (!tex->fetchPending) return;
      complete = FALSE;
      if (fetch && !tex->fetchRequested) tex->requestImageFromURL();
    });
    // The marker is only compared with null; once set, later traversals skip both searches.
    if (complete) (*childReady)[index] = reinterpret_cast<void *>(1);
  }
  if (!complete) return FALSE;
  children->traverse(action, index);
  lastChild = index;
  return TRUE;
}

void VrmlLOD::doAction(SoAction *action) {
  const int n = getNumChildren();
  if (n == 0) return;
  // The coarsest level is asked for at once when it is an inline.
  if (childReady == nullptr && getChild(n - 1)->isOfType(WWWInline::getClassTypeId()))
    attemptTraversal(action, n - 1, TRUE);

  SoState *state = action->getState();
  int which;
  if (isDegrading && lastChild == n - 1) {
    which = n - 1;
  } else {
    // Ranges beyond the last boundary between children are ignored. With three children, ranges 10
    // and 20 and a stress factor of 0.5, the limits are 5 and 10: at distance 7, 49 is not below
    // 25 but is below 100, so child 1 is chosen.
    const int m = range.getNum() < n - 1 ? range.getNum() : n - 1;
    SbVec3f worldCenter;
    SoModelMatrixElement::get(state).multVecMatrix(center.getValue(), worldCenter);
    const SbVec3f eye = SoViewVolumeElement::get(state).getProjectionPoint();
    const float d2 = (worldCenter - eye).dot(worldCenter - eye);
    const int start = showLowestLODOnly ? n - 1 : 0;
    which = m > start ? m : start;
    for (int i = start; i < m; i++) {
      const float r = stressFactor * range[i];
      if (d2 < r * r) {
        which = i;
        break;
      }
    }
    if (isDegrading) {
      if (lastChild > which) which = lastChild;
      // lastChild may date from when there were more children.
      if (which > n - 1) which = n - 1;
    }
  }
  // What is drawn depends on the view: no enclosing cache may record it.
  if (action->isOfType(SoGLRenderAction::getClassTypeId())) SoCacheElement::invalidate(state);

  const SbBool fetch = !isDegrading;
  // Stops at the first child traversed; if none is complete, nothing is drawn and lastChild stays
  // as it was.
  for (int i = which; i < n; i++)
    if (attemptTraversal(action, i, fetch)) break;
}

void VrmlLOD::callback(SoCallbackAction *action) { SoGroup::callback(action); }
void VrmlLOD::GLRender(SoGLRenderAction *action) { doAction(action); }
void VrmlLOD::rayPick(SoRayPickAction *action) { doAction(action); }

void VrmlLOD::handleEvent(SoHandleEventAction *action) {
  // The bounds check covers an LOD not yet traversed and children removed since.
  if (lastChild >= 0 && lastChild < getNumChildren()) children->traverse(action, lastChild);
}
