#include "WWWInline.h"

#include "EmissiveBaseColor.h"
#include "SoCacheElement.h"
#include "SoCallbackAction.h"
#include "SoChildList.h"
#include "SoCube.h"
#include "SoDrawStyle.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoGroup.h"
#include "SoHandleEventAction.h"
#include "SoPickAction.h"
#include "SoSearchAction.h"
#include "SoTranslation.h"
#include "SoUnknownNode.h"
#include "VrmlSeparator.h"

#include <cassert>
#include <vector>

SO_NODE_SOURCE(WWWInline);

WWWInlineFetchURLCB *WWWInline::fetchURLcb = nullptr;
void *WWWInline::fetchURLdata = nullptr;
int WWWInline::deferAddition = 0;
int WWWInline::holdRequests = 0;
SoBaseList WWWInline::deferredList;

void WWWInline::initClass() {
  classTypeId = SoType::createType(SoType::fromName("Node"), "WWWInline", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
  parentFieldData = SoNode::getFieldDataPtr();
}

WWWInline::WWWInline() {
  SO_NODE_CONSTRUCTOR(WWWInline);
  SO_NODE_ADD_FIELD(name, ("<Undefined file>"));
  SO_NODE_ADD_FIELD(bboxCenter, (0.0f, 0.0f, 0.0f));
  SO_NODE_ADD_FIELD(bboxSize, (0.0f, 0.0f, 0.0f));
  isBuiltIn = TRUE;
}

WWWInline::~WWWInline() {
  delete children;
  if (deferredData != nullptr) deferredData->unref();
}

void WWWInline::setFetchURLCallBack(WWWInlineFetchURLCB *cb, void *data) {
  fetchURLcb = cb;
  fetchURLdata = data;
}

void WWWInline::requestChildrenFromURL() {
  if (holdRequests != 0) return;
  childrenRequested = 1;
  // A program that fetches nothing shows the inline empty (or as its box).
  if (fetchURLcb == nullptr) return;
  // A world that inlines itself through fetched data is not fetched forever:
  // not beyond a fixed depth, and not at all when one of the inlines around
  // it fetched the same URL (a world inlining itself twice would otherwise
  // double its fetches with every level).
  if (nestingDepth > MAX_NESTING_DEPTH) return;
  for (const SbString &outer : enclosingURLs)
    if (outer == expandedURL) return;
  fetchURLcb(expandedURL, fetchURLdata, this, dataReadyCB);
}

void WWWInline::dataReadyCB(WWWInline *node, SoNode *inlineData) {
  assert(node != NULL);
  assert(inlineData != NULL);
  if (deferAddition == 0) {
    node->setChildData(inlineData);
    return;
  }
  inlineData->ref();
  if (node->deferredData != nullptr) node->deferredData->unref();
  node->deferredData = inlineData;
  deferredList.append(node);
}

void WWWInline::deferAddingDataToScene(int flag) {
  if (flag == 0) {
    // Attaching may notify and render; work on a copy of the list.
    SoBaseList held(deferredList);
    deferredList.truncate(0);
    for (int i = 0; i < held.getLength(); i++) {
      WWWInline *node = static_cast<WWWInline *>(held[i]);
      SoNode *data = node->deferredData;
      if (data == nullptr) continue;
      node->deferredData = nullptr;
      node->setChildData(data);
      data->unref();
    }
  }
  deferAddition = flag;
}

void WWWInline::clearDeferredDataList() {
  for (int i = 0; i < deferredList.getLength(); i++) {
    WWWInline *node = static_cast<WWWInline *>(deferredList[i]);
    if (node->deferredData != nullptr) {
      node->deferredData->unref();
      node->deferredData = nullptr;
    }
  }
  deferredList.truncate(0);
}

namespace {
// The caching pass over arrived data: every separator that holds a level
// of detail node at any depth stops automatic render caching.
struct CachingPass {
  std::vector<int> holdsLOD;
  int currentDepth = -1;

  static SoCallbackAction::Response preSeparator(void *data, SoCallbackAction *, const SoNode *) {
    CachingPass *pass = static_cast<CachingPass *>(data);
    pass->currentDepth++;
    if (static_cast<size_t>(pass->currentDepth) >= pass->holdsLOD.size()) pass->holdsLOD.push_back(0);
    pass->holdsLOD[static_cast<size_t>(pass->currentDepth)] = 0;
    return SoCallbackAction::CONTINUE;
  }
  static SoCallbackAction::Response preLOD(void *data, SoCallbackAction *, const SoNode *) {
    CachingPass *pass = static_cast<CachingPass *>(data);
    for (int i = 0; i <= pass->currentDepth; i++) pass->holdsLOD[static_cast<size_t>(i)] = 1;
    return SoCallbackAction::CONTINUE;
  }
  static SoCallbackAction::Response postSeparator(void *data, SoCallbackAction *, const SoNode *node) {
    CachingPass *pass = static_cast<CachingPass *>(data);
    if (pass->currentDepth < 0) {
      fprintf(stderr, "Error found in separatorPostCB\n");
      return SoCallbackAction::CONTINUE;
    }
    VrmlSeparator *sep = const_cast<VrmlSeparator *>(static_cast<const VrmlSeparator *>(node));
    if (pass->holdsLOD[static_cast<size_t>(pass->currentDepth)] != 0 &&
        sep->renderCaching.getValue() == SoSeparator::AUTO)
      sep->renderCaching.setValue(SoSeparator::OFF);
    pass->currentDepth--;
    return SoCallbackAction::CONTINUE;
  }
};

// The inlines inside data fetched for an inline.
std::vector<WWWInline *> nestedInlines(SoNode *data) {
  SoSearchAction search;
  search.setType(WWWInline::getClassTypeId());
  search.setInterest(SoSearchAction::INTEREST_ALL);
  search.setSearchingAll(TRUE);
  search.apply(data);
  const SoPathList &paths = search.getPaths();
  std::vector<WWWInline *> found;
  for (int i = 0; i < paths.getLength(); i++) found.push_back(static_cast<WWWInline *>(paths[i]->getTail()));
  return found;
}
}  // namespace

void WWWInline::setChildData(SoNode *data) {
  assert(data != NULL);
  data->ref();
  if (children == nullptr)
    children = new SoChildList(this);
  else
    children->truncate(0);

  CachingPass pass;
  SoCallbackAction cba;
  if (!VrmlSeparator::getClassTypeId().isBad()) {
    cba.addPreCallback(VrmlSeparator::getClassTypeId(), CachingPass::preSeparator, &pass);
    cba.addPostCallback(VrmlSeparator::getClassTypeId(), CachingPass::postSeparator, &pass);
  }
  for (const char *lod : {"LevelOfDetail", "LOD"}) {
    SoType t = SoType::fromName(lod);
    if (!t.isBad()) cba.addPreCallback(t, CachingPass::preLOD, &pass);
  }
  cba.apply(data);

  // Inlines inside data fetched for an inline at depth d sit at depth d + 1,
  // inside this inline's URL and those around it.
  for (WWWInline *in : nestedInlines(data)) {
    if (in->nestingDepth < nestingDepth + 1) in->nestingDepth = nestingDepth + 1;
    in->enclosingURLs = enclosingURLs;
    in->enclosingURLs.push_back(expandedURL);
  }

  children->append(data);
  childrenLoaded = 1;
  data->unrefNoDelete();
  startNotify();
}

SoNode *WWWInline::copyChildren() const {
  if (!childrenLoaded || children == nullptr) return nullptr;
  SoGroup *group = new SoGroup;
  group->ref();
  for (int i = 0; i < children->getLength(); i++) group->addChild((*children)[i]);
  SoNode *copy = group->copy(TRUE);
  group->unref();
  return copy;
}

namespace {
// Traverses the children as a group does: up to the last on the action's
// path when the node is on it, all of them otherwise.
void traverseKids(SoChildList *children, SoAction *action) {
  if (children == nullptr) return;
  int numIndices;
  const int *indices;
  switch (action->getPathCode(numIndices, indices)) {
    case SoAction::PATH_OFF:
      return;
    case SoAction::PATH_IN:
      children->traverse(action, 0, indices[numIndices - 1]);
      return;
    default:
      children->traverse(action);
  }
}
}  // namespace

void WWWInline::doAction(SoAction *action) {
  if (childrenLoaded) traverseKids(children, action);
}

void WWWInline::callback(SoCallbackAction *action) { doAction(action); }

void WWWInline::handleEvent(SoHandleEventAction *action) { doAction(action); }

void WWWInline::GLRender(SoGLRenderAction *action) {
  if (!childrenLoaded && !childrenRequested) requestChildrenFromURL();
  doActionOnKidsOrBox(action);
}

void WWWInline::pick(SoPickAction *action) { doActionOnKidsOrBox(action); }

void WWWInline::getMatrix(SoGetMatrixAction *action) {
  if (childrenLoaded) traverseKids(children, action);
}

void WWWInline::search(SoSearchAction *action) {
  SoNode::search(action);
  if (!action->isFound()) doAction(action);
}

void WWWInline::searchNoChildren(SoSearchAction *action) { SoNode::search(action); }

void WWWInline::buildPlaceholder() {
  VrmlSeparator *box = new VrmlSeparator;
  box->pickable = 1;
  // The light model comes from the toolkit by name.
  SoType lightModel = SoType::fromName("LightModel");
  if (!lightModel.isBad() && lightModel.canCreateInstance()) {
    SoNode *lm = static_cast<SoNode *>(lightModel.createInstance());
    lm->ref();
    // A stand-in for a class not built yet draws nothing: leave it out.
    if (!lm->isOfType(SoUnknownNode::getClassTypeId())) {
      lm->set("model BASE_COLOR");
      box->addChild(lm);
    }
    lm->unref();
  }
  EmissiveBaseColor *colour = new EmissiveBaseColor;
  colour->diffuseColor.setValue(0.7f, 0.7f, 0.7f);
  box->addChild(colour);
  SoDrawStyle *style = new SoDrawStyle;
  style->style.setValue(SoDrawStyle::LINES);
  box->addChild(style);
  if (!bboxCenter.isDefault()) {
    SoTranslation *move = new SoTranslation;
    move->translation.setValue(bboxCenter.getValue());
    box->addChild(move);
  }
  SoCube *cube = new SoCube;
  const SbVec3f &size = bboxSize.getValue();
  cube->width.setValue(size[0]);
  cube->height.setValue(size[1]);
  cube->depth.setValue(size[2]);
  box->addChild(cube);
  children->append(box);
}

void WWWInline::doActionOnKidsOrBox(SoAction *action) {
  if (!childrenLoaded && !bboxSize.isDefault()) {
    if (children == nullptr) children = new SoChildList(this);
    if (children->getLength() == 0) buildPlaceholder();
  }
  traverseKids(children, action);
}

void WWWInline::getBoundingBox(SoGetBoundingBoxAction *action) {
  if (childrenLoaded) {
    int numIndices;
    const int *indices;
    int last;
    switch (action->getPathCode(numIndices, indices)) {
      case SoAction::PATH_OFF:
        return;
      case SoAction::PATH_IN:
        last = indices[numIndices - 1];
        break;
      default:
        last = children->getLength() - 1;
    }
    SbVec3f sum(0, 0, 0);
    int count = 0;
    for (int i = 0; i <= last; i++) {
      children->traverse(action, i);
      if (action->isCenterSet()) {
        sum += action->getCenter();
        count++;
        action->resetCenter();
      }
    }
    if (count > 0) action->setCenter(sum * (1.0f / static_cast<float>(count)), FALSE);
  } else if (!bboxSize.isDefault()) {
    const SbVec3f &c = bboxCenter.getValue();
    SbVec3f half = bboxSize.getValue() * 0.5f;
    action->extendBy(SbBox3f(c - half, c + half));
    action->setCenter(c, FALSE);
  } else if (!childrenRequested) {
    // Held (a world prepared off the screen): the boxes of the separators
    // around are not kept, so that the box worked out once the world is
    // shown asks for the inline's world.
    if (holdRequests != 0) SoCacheElement::invalidate(action->getState());
    requestChildrenFromURL();
  }
}
