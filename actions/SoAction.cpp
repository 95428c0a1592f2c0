/*
 * Runs an action over a scene graph: an application records what it was given, makes its head the
 * current path, readies the method table and the state, and hands the head to beginTraversal.
 * During the traversal pushCurPath and popCurPath keep the current path and the path code in step,
 * and getPathCode tells from them which children continue a path. enterApplication and
 * leaveApplication bracket each application, so that one started inside another gives the outer
 * one its record and path back. The static tables must exist first, so initClasses has to run
 * before an action is built.
 */
#include "SoAction.h"

#include "SoCallbackAction.h"
#include "SoChildList.h"
#include "SoCompactPathList.h"
#include "SoDebugError.h"
#include "SoEnabledElementsList.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoHandleEventAction.h"
#include "SoNode.h"
#include "SoPath.h"
#include "SoPathList.h"
#include "SoPickAction.h"
#include "SoRayPickAction.h"
#include "SoSearchAction.h"
#include "SoState.h"
#include "SoWriteAction.h"

SoType SoAction::classTypeId;
SoEnabledElementsList *SoAction::enabledElements = nullptr;
SoActionMethodList *SoAction::methods = nullptr;

// Both tables are made with a null parent: the search for a node type's function ends in this
// method list.
void SoAction::initClass() {
  enabledElements = new SoEnabledElementsList(nullptr);
  methods = new SoActionMethodList(nullptr);
  classTypeId = SoType::createType(SoType::badType(), "SoAction", nullptr, 0);
}

void SoAction::initClasses() {
  // The base goes first, because the classes after it build on its tables and type;
  // SoCallbackAction, for one, names SoAction as its parent.
  SoAction::initClass();
  SoCallbackAction::initClass();
  SoGLRenderAction::initClass();
  SoGetBoundingBoxAction::initClass();
  SoGetMatrixAction::initClass();
  SoHandleEventAction::initClass();
  SoPickAction::initClass();
  SoRayPickAction::initClass();
  SoSearchAction::initClass();
  SoWriteAction::initClass();
}

void SoAction::addMethod(SoType nodeType, SoActionMethod method) { methods->addMethod(nodeType, method); }

void SoAction::enableElement(SoType elementType, int stackIndex) { enabledElements->enable(elementType, stackIndex); }

// traversalMethods starts as the base class's table, which is NULL until initClass has run. The
// state is left null here and is built by the first setUpState.
SoAction::SoAction()
    : traversalMethods(methods),
      state(nullptr),
      applied{NODE, nullptr, nullptr, nullptr, nullptr, nullptr, TRUE, PATH_NONE},
      isBeingApplied(FALSE),
      curPath(32),
      enabledElementsCounter(-1),
      terminated(FALSE),
      pathCodeIndex(0) {
  // The current path is the action's own: no reference count deletes it.
  curPath.ref();
}

// cleanUp nulls the node or path when an application ends, so the unrefs here find something only
// if one was not ended. curPath is a member, hence unrefNoDelete: deleting it would free memory
// that belongs to the action itself.
SoAction::~SoAction() {
  if (applied.code == NODE && applied.node != nullptr) applied.node->unref();
  if (applied.code == PATH && applied.path != nullptr) applied.path->unref();
  delete applied.compactPathList;
  delete state;
  curPath.unrefNoDelete();
}

void SoAction::nullAction(SoAction *, SoNode *) {}

const SoEnabledElementsList &SoAction::getEnabledElements() const { return *enabledElements; }

// The method table is brought up to date before the early return, since methods may be added while
// the state stays usable. The state is remade when there is none or when the enabled elements'
// counter has moved: made at 5 and now at 6, it is replaced.
void SoAction::setUpState() {
  traversalMethods->setUp();
  if (state != nullptr && enabledElementsCounter == SoEnabledElementsList::getCounter()) return;
  delete state;
  state = new SoState(this, getEnabledElements().getElements());
  enabledElementsCounter = SoEnabledElementsList::getCounter();
}

void SoAction::invalidateState() {
  delete state;
  state = nullptr;
}

// Releases only the field that applied.code names; in a nested application the other fields may
// still hold copies of the outer one's pointers. A path list is not reference counted here, merely
// forgotten.
void SoAction::cleanUp() {
  switch (applied.code) {
    case NODE:
      if (applied.node != nullptr) applied.node->unref();
      applied.node = nullptr;
      break;
    case PATH:
      if (applied.path != nullptr) applied.path->unref();
      applied.path = nullptr;
      break;
    case PATH_LIST:
      applied.pathList = nullptr;
      break;
  }
  curPath.simpleTruncate(0);
}

void SoAction::beginTraversal(SoNode *node) { traverse(node); }

// The subclass hook runs first, while the state still stands at the level where the exception
// struck. With depth 1 and the state at 4, three levels are then popped.
void SoAction::abandonTraversal(int depth) {
  traversalAbandoned();
  if (state == nullptr) return;
  // (The state's first level is never popped.)
  while (state->getDepth() > depth && state->getDepth() > 1) state->pop();
}

SoNode *SoAction::getCurPathTail() const {
  return curPath.getFullLength() > 0 ? curPath.getNode(curPath.getFullLength() - 1) : nullptr;
}

void SoAction::enterApplication(SavedApplication &saved) {
  saved.applied = applied;
  saved.wasApplied = isBeingApplied;
  saved.path = nullptr;
  if (isBeingApplied) {
    // Nested: the outer traversal goes on along its own path afterwards.
    int length = curPath.getFullLength();
    // Room for one node is asked for even when the current path is empty. The reference taken next
    // is the one that leaveApplication gives up to free the copy.
    saved.path = new SoTempPath(length > 0 ? length : 1);
    saved.path->ref();
    for (int i = 0; i < length; i++) saved.path->simpleAppend(curPath.getNode(i), curPath.getIndex(i));
  }
  isBeingApplied = TRUE;
}

// Has to come after cleanUp, which must still see the inner record. When nothing was nested,
// saved.path is NULL and the record stays as cleanUp left it.
void SoAction::leaveApplication(SavedApplication &saved) {
  if (saved.wasApplied) {
    applied = saved.applied;
    curPath.simpleTruncate(0);
    for (int i = 0; i < saved.path->getFullLength(); i++)
      curPath.simpleAppend(saved.path->getNode(i), saved.path->getIndex(i));
    saved.path->unref();
  }
  isBeingApplied = saved.wasApplied;
}

void SoAction::apply(SoNode *node) {
  if (node == nullptr) return;
  SavedApplication saved;
  enterApplication(saved);
  applied.code = NODE;
  applied.node = node;
  // A nested application must not reach the outer one's compact list; that pointer waits in
  // saved.applied.
  applied.compactPathList = nullptr;
  // Held for the whole traversal, whatever the callbacks release meanwhile; cleanUp gives this
  // reference back.
  node->ref();
  curPath.setSimpleHead(node);
  applied.curPathCode = PATH_NONE;
  setUpState();
  terminated = FALSE;
  // Read after setUpState, which may have replaced the state. In a nested application this is the
  // outer traversal's level, which abandonTraversal must not pop below.
  const int depth = state->getDepth();
  try {
    beginTraversal(node);
  } catch (...) {
    // The order matters: the state is popped, the inner target is released, and only then is the
    // outer record put back. The other way round, cleanUp would unref the outer application's
    // node.
    abandonTraversal(depth);
    cleanUp();
    leaveApplication(saved);
    throw;
  }
  cleanUp();
  leaveApplication(saved);
}

void SoAction::apply(SoPath *path) {
  if (path == nullptr || path->getFullLength() == 0) return;
  SavedApplication saved;
  enterApplication(saved);
  applied.code = PATH;
  applied.path = path;
  applied.compactPathList = nullptr;
  path->ref();
  // With a single node the head is itself the tail, so the walk starts at PATH_BELOW; from two
  // nodes on it starts above the tail.
  applied.curPathCode = (path->getFullLength() == 1) ? PATH_BELOW : PATH_IN;
  SoNode *head = path->getHead();
  curPath.setSimpleHead(head);
  setUpState();
  terminated = FALSE;
  const int depth = state->getDepth();
  try {
    beginTraversal(head);
  } catch (...) {
    abandonTraversal(depth);
    cleanUp();
    leaveApplication(saved);
    throw;
  }
  cleanUp();
  leaveApplication(saved);
}

void SoAction::apply(const SoPathList &pathList, SbBool obeysRules) {
  // An empty list counts as FALSE here, so it skips the direct route and returns below once
  // nothing has been gathered.
  SbBool allHaveNodes = pathList.getLength() > 0;
  for (int i = 0; i < pathList.getLength() && allHaveNodes; i++)
    allHaveNodes = pathList[i] != nullptr && pathList[i]->getFullLength() > 0;
  if (obeysRules && allHaveNodes) {
    apply(pathList, pathList, TRUE);
    return;
  }
  // Paths without nodes lead nowhere.
  SoPathList sorted;
  for (int i = 0; i < pathList.getLength(); i++)
    if (pathList[i] != nullptr && pathList[i]->getFullLength() > 0) sorted.append(pathList[i]);
  if (sorted.getLength() == 0) return;
  // Comparing the first and last heads is enough only because sorting puts paths with the same
  // head next to each other. The sorted list is local and must outlive the applications, which
  // keep a pointer to it.
  sorted.sort();
  sorted.uniquify();
  if (sorted[0]->getHead() == sorted[sorted.getLength() - 1]->getHead())
    apply(sorted, pathList, TRUE);
  else
    splitPathList(sorted, pathList);
  sorted.truncate(0);
}

// Heads A, A, B give a run of two paths with the last-list flag FALSE, then a run of one with
// TRUE, since end has reached numPaths.
void SoAction::splitPathList(const SoPathList &sortedList, const SoPathList &givenList) {
  int numPaths = sortedList.getLength();
  SoPathList run;
  int start = 0;
  while (start < numPaths) {
    SoNode *head = sortedList[start]->getHead();
    int end = start;
    while (end < numPaths && sortedList[end]->getHead() == head) run.append(sortedList[end++]);
    apply(run, givenList, end == numPaths);
    run.truncate(0);
    start = end;
  }
}

void SoAction::apply(const SoPathList &sortedList, const SoPathList &givenList, SbBool isLastPathList) {
  SavedApplication saved;
  enterApplication(saved);
  applied.code = PATH_LIST;
  applied.pathList = &sortedList;
  applied.givenPathList = &givenList;
  applied.lastPathList = isLastPathList;
  applied.curPathCode = (sortedList[0]->getFullLength() == 1) ? PATH_BELOW : PATH_IN;
  SoNode *head = sortedList[0]->getHead();
  curPath.setSimpleHead(head);
  setUpState();
  terminated = FALSE;
  const int depth = state->getDepth();
  applied.compactPathList = nullptr;
  try {
    // Made inside the try with the pointer already null, so that an exception leaves either
    // nothing or a whole list to delete.
    if (shouldCompactPathLists()) applied.compactPathList = new SoCompactPathList(sortedList);
    beginTraversal(head);
  } catch (...) {
    abandonTraversal(depth);
    cleanUp();
    delete applied.compactPathList;
    applied.compactPathList = nullptr;
    leaveApplication(saved);
    throw;
  }
  cleanUp();
  delete applied.compactPathList;
  applied.compactPathList = nullptr;
  leaveApplication(saved);
}

// The index array belongs to the action or to its compact list, not to the caller. For a single
// path it is pathCodeIndex, which the next such call overwrites.
SoAction::PathCode SoAction::getPathCode(int &numIndices, const int *&indices) {
  if (applied.curPathCode != PATH_IN) return applied.curPathCode;
  if (applied.code == PATH) {
    // The entry just past the current tail: with two nodes on the current path, index 2 of the
    // applied path names the child that leads on.
    pathCodeIndex = applied.path->getIndex(curPath.getFullLength());
    numIndices = 1;
    indices = &pathCodeIndex;
  } else if (applied.code == PATH_LIST && applied.compactPathList != nullptr) {
    applied.compactPathList->getChildren(numIndices, indices);
  } else {
    numIndices = 0;
    indices = nullptr;
  }
  return applied.curPathCode;
}

void SoAction::pushCurPath(int childIndex) {
  SoNode *tail = getCurPathTail();
  const SoChildList *children = (tail != nullptr) ? tail->getChildren() : nullptr;
  SoNode *child = (children != nullptr) ? (*children)[childIndex] : nullptr;
  if (child == nullptr) {
    // Still pushed, so that popCurPath stays paired; nothing lies below.
    SoDebugError::post("SoAction::pushCurPath", "Current node has no child with index %d", childIndex);
  }
  curPath.simpleAppend(child, childIndex);
  if (applied.curPathCode != PATH_IN) return;
  if (applied.code == PATH) {
    int length = curPath.getFullLength();
    // Both the node and its index must agree, since one node may be a child of the same parent
    // twice. On a path of three nodes, a matching push to length 2 stays PATH_IN and one to length
    // 3 gives PATH_BELOW.
    if (child == nullptr || applied.path->getNode(length - 1) != child ||
        applied.path->getIndex(length - 1) != childIndex)
      applied.curPathCode = PATH_OFF;
    else if (length == applied.path->getFullLength())
      applied.curPathCode = PATH_BELOW;
  } else if (applied.code == PATH_LIST && applied.compactPathList != nullptr) {
    if (!applied.compactPathList->push(childIndex)) {
      applied.curPathCode = PATH_OFF;
    } else {
      int numIndices;
      const int *indices;
      applied.compactPathList->getChildren(numIndices, indices);
      // No children left to follow means that this node is the tail of an applied path.
      if (numIndices == 0) applied.curPathCode = PATH_BELOW;
    }
  }
}

// prevPathCode must be the code read before the matching push. The compact list is popped just
// when that code was PATH_IN, as that is when pushCurPath pushed it, including pushes that ended
// in PATH_OFF.
void SoAction::popCurPath(PathCode prevPathCode) {
  curPath.simplePop();
  applied.curPathCode = prevPathCode;
  if (applied.code == PATH_LIST && prevPathCode == PATH_IN && applied.compactPathList != nullptr)
    applied.compactPathList->pop();
}
