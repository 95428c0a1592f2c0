#include "SoAction.h"

#include "SoChildList.h"
#include "SoCompactPathList.h"
#include "SoDebugError.h"
#include "SoNode.h"
#include "SoPath.h"
#include "SoPathList.h"
#include "SoState.h"
#include "SoWriteAction.h"

SoType SoAction::classTypeId;

void SoAction::initClass() { classTypeId = SoType::createType(SoType::badType(), "SoAction"); }

void SoAction::initClasses() {
  // The fixed order of the action classes. Those that are not part of the
  // program yet are registered under their names, so that the order of
  // the types does not change when they join.
  SoAction::initClass();
  static const char *const pending[] = {"SoCallbackAction",   "SoGLRenderAction",
                                        "SoGetBoundingBoxAction", "SoGetMatrixAction",
                                        "SoHandleEventAction", "SoPickAction",
                                        "SoRayPickAction",     "SoSearchAction"};
  for (const char *name : pending) {
    SbName n(name);
    // The ray-pick action derives from the pick action.
    SoType parent = (n == "SoRayPickAction") ? SoType::fromName("SoPickAction") : classTypeId;
    SoType::createType(parent, n);
  }
  SoWriteAction::initClass();
}

SoAction::SoAction()
    : traversalMethods(nullptr),
      appliedCode(NODE),
      appliedNode(nullptr),
      appliedPath(nullptr),
      appliedPathList(nullptr),
      compactPathList(nullptr),
      state(nullptr),
      terminated(FALSE),
      curPathCode(PATH_NONE),
      curPath(32),
      pathIndex(0) {}

SoAction::~SoAction() {
  delete compactPathList;
  delete state;
}

void SoAction::nullAction(SoAction *, SoNode *) {}

const SoTypeList &SoAction::getEnabledElements() const {
  static const SoTypeList none;
  return none;
}

void SoAction::setUpState() {
  if (state == nullptr) state = new SoState(this, getEnabledElements());
}

void SoAction::invalidateState() {
  delete state;
  state = nullptr;
}

void SoAction::cleanUp() {
  curPath.simpleTruncate(0);
  delete compactPathList;
  compactPathList = nullptr;
  appliedNode = nullptr;
  appliedPath = nullptr;
  appliedPathList = nullptr;
}

void SoAction::beginTraversal(SoNode *node) { traverse(node); }

void SoAction::traverse(SoNode *node) {
  SoActionMethod method =
      (traversalMethods != nullptr) ? traversalMethods->getMethod(node->getTypeId()) : nullAction;
  method(this, node);
}

SoNode *SoAction::getCurPathTail() const {
  return curPath.getFullLength() > 0 ? curPath.getNode(curPath.getFullLength() - 1) : nullptr;
}

void SoAction::apply(SoNode *node) {
  if (node == nullptr) return;
  node->ref();
  appliedCode = NODE;
  appliedNode = node;
  curPathCode = PATH_NONE;
  terminated = FALSE;
  curPath.setSimpleHead(node);
  setUpState();
  beginTraversal(node);
  cleanUp();
  node->unref();
}

void SoAction::apply(SoPath *path) {
  if (path == nullptr || path->getFullLength() == 0) return;
  path->ref();
  appliedCode = PATH;
  appliedPath = path;
  curPathCode = (path->getFullLength() == 1) ? PATH_BELOW : PATH_IN;
  terminated = FALSE;
  curPath.setSimpleHead(path->getHead());
  setUpState();
  beginTraversal(path->getHead());
  cleanUp();
  path->unref();
}

void SoAction::apply(const SoPathList &pathList, SbBool obeysRules) {
  if (pathList.getLength() == 0) return;
  SoPathList sorted(pathList);
  if (!obeysRules) {
    sorted.sort();
    sorted.uniquify();
  }
  // One traversal for each run of paths with the same head.
  int start = 0;
  terminated = FALSE;
  setUpState();
  while (start < sorted.getLength() && !terminated) {
    SoNode *head = sorted[start]->getHead();
    int end = start + 1;
    while (end < sorted.getLength() && sorted[end]->getHead() == head) end++;
    SoPathList run;
    for (int i = start; i < end; i++) run.append(sorted[i]);

    appliedCode = PATH_LIST;
    appliedPathList = &pathList;
    delete compactPathList;
    compactPathList = new SoCompactPathList(run);
    int numIndices;
    const int *indices;
    compactPathList->getChildren(numIndices, indices);
    curPathCode = (numIndices == 0) ? PATH_BELOW : PATH_IN;
    curPath.setSimpleHead(head);
    head->ref();
    beginTraversal(head);
    head->unref();
    run.truncate(0);
    start = end;
  }
  cleanUp();
  sorted.truncate(0);
}

SoAction::PathCode SoAction::getPathCode(int &numIndices, const int *&indices) {
  numIndices = 0;
  indices = nullptr;
  if (curPathCode != PATH_IN) return curPathCode;
  if (appliedCode == PATH) {
    pathIndex = appliedPath->getIndex(curPath.getFullLength());
    numIndices = 1;
    indices = &pathIndex;
  } else if (appliedCode == PATH_LIST) {
    compactPathList->getChildren(numIndices, indices);
  }
  return curPathCode;
}

void SoAction::pushCurPath(int childIndex) {
  SoNode *tail = getCurPathTail();
  const SoChildList *children = (tail != nullptr) ? tail->getChildren() : nullptr;
  SoNode *child = (children != nullptr) ? (*children)[childIndex] : nullptr;
  if (child == nullptr) {
    // Still pushed, so that popCurPath stays paired; nothing lies below.
    SoDebugError::post("SoAction::pushCurPath", "Current node has no child with index %d",
                       childIndex);
  }
  curPath.simpleAppend(child, childIndex);
  if (curPathCode != PATH_IN) return;
  if (appliedCode == PATH) {
    int length = curPath.getFullLength();
    if (appliedPath->getIndex(length - 1) != childIndex)
      curPathCode = PATH_OFF;
    else if (length == appliedPath->getFullLength())
      curPathCode = PATH_BELOW;
  } else if (appliedCode == PATH_LIST) {
    if (!compactPathList->push(childIndex)) {
      curPathCode = PATH_OFF;
    } else {
      int numIndices;
      const int *indices;
      compactPathList->getChildren(numIndices, indices);
      if (numIndices == 0) curPathCode = PATH_BELOW;
    }
  }
}

void SoAction::popCurPath(PathCode prevPathCode) {
  curPath.simplePop();
  curPathCode = prevPathCode;
  if (appliedCode == PATH_LIST && prevPathCode == PATH_IN) compactPathList->pop();
}
