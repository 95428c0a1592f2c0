/*
 * Keeps a list of selected paths that start at this node, and changes it from program calls or
 * from clicks of button 1. Paths handed in are cut to begin here; addPath and removePath then
 * change the list and run the path callbacks, followed by the change callbacks. A click counts
 * when the button goes down and up over the same path, and the policy turns it into a single or
 * toggled selection between start and finish callbacks. Paths are reference counted, so temporary
 * copies are held with ref and released with unref.
 */
#include "SoSelection.h"

#include "SoCallbackList.h"
#include "SoHandleEventAction.h"
#include "SoMouseButtonEvent.h"
#include "SoPath.h"
#include "SoPickedPoint.h"
#include "SoSearchAction.h"

SO_NODE_SOURCE(SoSelection);

SoSearchAction *SoSelection::searchAction = nullptr;

void SoSelection::initClass() { SO_NODE_INIT_CLASS(SoSelection, SoSeparator, "Selection"); }

SoSelection::SoSelection() { init(); }

SoSelection::SoSelection(int nChildren) : SoSeparator(nChildren) { init(); }

void SoSelection::init() {
  SO_NODE_CONSTRUCTOR(SoSelection);
  SO_NODE_ADD_FIELD(policy, (SHIFT));
  SO_NODE_DEFINE_ENUM_VALUE("Policy", "SINGLE", SINGLE);
  SO_NODE_DEFINE_ENUM_VALUE("Policy", "TOGGLE", TOGGLE);
  SO_NODE_DEFINE_ENUM_VALUE("Policy", "SHIFT", SHIFT);
  SO_NODE_SET_ENUM_TYPE(policy, "Policy");
  isBuiltIn = TRUE;
}

SoSelection::~SoSelection() {
  // The records go after the lists whose callbacks point at them. The lists and records are owned
  // here, the data pointers inside the records are not.
  delete selCBList;
  delete deselCBList;
  delete startCBList;
  delete finishCBList;
  delete changeCBList;
  for (Record *rec : records) delete rec;
  if (mouseDownPickPath != nullptr) mouseDownPickPath->unref();
  selectionList.truncate(0);
}

// Callback records ----------------------------------------------------------

void SoSelection::addRecord(SoCallbackList *&list, SoSelectionPathCB *pf, SoSelectionClassCB *cf, void *data) {
  // The callback list takes one kind of function, so a record wraps either typed function and is
  // itself the data passed to invokeRecord. A list is made when it gets its first callback, so
  // elsewhere a NULL list means there is nothing to call.
  if (pf == nullptr && cf == nullptr) return;
  if (list == nullptr) list = new SoCallbackList;
  Record *rec = new Record{list, pf, cf, data};
  records.push_back(rec);
  list->addCallback(invokeRecord, rec);
}

void SoSelection::removeRecord(SoCallbackList *list, SoSelectionPathCB *pf, SoSelectionClassCB *cf, void *data) {
  if (list == nullptr) return;
  for (size_t i = 0; i < records.size(); i++) {
    Record *rec = records[i];
    // All four values must match, and one record goes per call: a function added twice with the
    // same data needs two removals. The record leaves the list before it is deleted.
    if (rec->list == list && rec->pathFunc == pf && rec->classFunc == cf && rec->data == data) {
      list->removeCallback(invokeRecord, rec);
      records.erase(records.begin() + static_cast<long>(i));
      delete rec;
      return;
    }
  }
}

void SoSelection::invokeRecord(void *record, void *callData) {
  Record *rec = static_cast<Record *>(record);
  // addRecord refuses a record with neither function, so the other one can be called without a
  // test.
  if (rec->pathFunc != nullptr)
    rec->pathFunc(rec->data, static_cast<SoPath *>(callData));
  else
    rec->classFunc(rec->data, static_cast<SoSelection *>(callData));
}

void SoSelection::addSelectionCallback(SoSelectionPathCB *f, void *d) { addRecord(selCBList, f, nullptr, d); }
void SoSelection::removeSelectionCallback(SoSelectionPathCB *f, void *d) { removeRecord(selCBList, f, nullptr, d); }
void SoSelection::addDeselectionCallback(SoSelectionPathCB *f, void *d) { addRecord(deselCBList, f, nullptr, d); }
void SoSelection::removeDeselectionCallback(SoSelectionPathCB *f, void *d) { removeRecord(deselCBList, f, nullptr, d); }
void SoSelection::addStartCallback(SoSelectionClassCB *f, void *d) { addRecord(startCBList, nullptr, f, d); }
void SoSelection::removeStartCallback(SoSelectionClassCB *f, void *d) { removeRecord(startCBList, nullptr, f, d); }
void SoSelection::addFinishCallback(SoSelectionClassCB *f, void *d) { addRecord(finishCBList, nullptr, f, d); }
void SoSelection::removeFinishCallback(SoSelectionClassCB *f, void *d) { removeRecord(finishCBList, nullptr, f, d); }
void SoSelection::addChangeCallback(SoSelectionClassCB *f, void *d) { addRecord(changeCBList, nullptr, f, d); }
void SoSelection::removeChangeCallback(SoSelectionClassCB *f, void *d) { removeRecord(changeCBList, nullptr, f, d); }

void SoSelection::setPickFilterCallback(SoSelectionPickCB *f, void *userData, SbBool callOnlyIfSelectable) {
  pickCBFunc = f;
  pickCBData = userData;
  callPickCBOnlyIfSelectable = callOnlyIfSelectable;
}

// The list ------------------------------------------------------------------

SoPath *SoSelection::copyFromThis(const SoPath *path) const {
  if (path == nullptr) return nullptr;
  for (int i = 0; i < path->getFullLength(); i++) {
    // The result is unreferenced and starts at this node: if this is node 2 of a 5 node path, the
    // copy holds nodes 2 to 4. A path that does not pass through here gives NULL.
    if (path->getNode(i) == this) return path->copy(i);
  }
  return nullptr;
}

int SoSelection::findPath(const SoPath *path) const {
  if (path == nullptr) return -1;
  // A path that already starts here is looked up directly, without a copy.
  if (path->getFullLength() > 0 && path->getHead() == this) return selectionList.findPath(*path);
  SoPath *copy = copyFromThis(path);
  if (copy == nullptr) return -1;
  copy->ref();
  const int index = selectionList.findPath(*copy);
  copy->unref();
  return index;
}

void SoSelection::addPath(SoPath *path) {
  // A path already selected returns before the callbacks. Otherwise they run after the append, so
  // they see the new list.
  if (selectionList.findPath(*path) != -1) return;
  selectionList.append(path);
  if (selCBList != nullptr) selCBList->invokeCallbacks(path);
  if (changeCBList != nullptr) changeCBList->invokeCallbacks(this);
}

void SoSelection::removePath(int which) {
  // Also absorbs the -1 that findPath gives for a path that is not selected.
  if (which < 0 || which >= selectionList.getLength()) return;
  SoPath *path = selectionList[which];
  // Removal may drop the last other reference, and the callback still needs the path.
  path->ref();
  selectionList.remove(which);
  if (deselCBList != nullptr) deselCBList->invokeCallbacks(path);
  path->unref();
  if (changeCBList != nullptr) changeCBList->invokeCallbacks(this);
}

SoPath *SoSelection::getPath(int index) const {
  if (index < 0 || index >= selectionList.getLength()) return nullptr;
  return selectionList[index];
}

SoPath *SoSelection::searchNode(SoNode *node) const {
  if (node == nullptr) return nullptr;
  if (searchAction == nullptr) searchAction = new SoSearchAction;
  searchAction->reset();
  searchAction->setFind(SoSearchAction::NODE);
  searchAction->setNode(node);
  // A node reached in several ways is represented by the first path found.
  searchAction->setInterest(SoSearchAction::INTEREST_FIRST);
  searchAction->apply(const_cast<SoSelection *>(this));
  SoPath *found = searchAction->getPath();
  // The found path belongs to the action, so it is copied before the reset below and returned
  // already referenced; the caller must unref it. A length of 1 is this node itself, which gives
  // NULL.
  SoPath *result = (found != nullptr && found->getLength() > 1) ? found->copy() : nullptr;
  if (result != nullptr) result->ref();
  // The action keeps no path of this scene after it.
  searchAction->reset();
  return result;
}

void SoSelection::select(const SoPath *path) {
  SoPath *copy = copyFromThis(path);
  if (copy == nullptr) return;
  copy->ref();
  if (copy->getLength() > 1) addPath(copy);
  copy->unref();
}

void SoSelection::select(SoNode *node) {
  SoPath *path = searchNode(node);
  if (path == nullptr) return;
  addPath(path);
  path->unref();
}

void SoSelection::deselect(int which) { removePath(which); }

void SoSelection::deselect(const SoPath *path) {
  if (path == nullptr) return;
  removePath(findPath(path));
}

void SoSelection::deselect(SoNode *node) {
  SoPath *path = searchNode(node);
  if (path == nullptr) return;
  deselect(path);
  path->unref();
}

void SoSelection::toggle(const SoPath *path) {
  SoPath *copy = copyFromThis(path);
  if (copy == nullptr) return;
  copy->ref();
  if (copy->getLength() > 1) {
    const int index = findPath(copy);
    if (index != -1)
      removePath(index);
    else
      addPath(copy);
  }
  copy->unref();
}

void SoSelection::toggle(SoNode *node) {
  SoPath *path = searchNode(node);
  if (path == nullptr) return;
  toggle(path);
  path->unref();
}

void SoSelection::deselectAll() {
  // Callbacks may change the list: each index is checked again.
  for (int i = selectionList.getLength() - 1; i >= 0; i--) {
    if (i < selectionList.getLength()) removePath(i);
  }
}

SbBool SoSelection::isSelected(const SoPath *path) const { return findPath(path) != -1; }

SbBool SoSelection::isSelected(SoNode *node) const {
  SoPath *path = searchNode(node);
  if (path == nullptr) return FALSE;
  const SbBool selected = isSelected(path);
  path->unref();
  return selected;
}

// Clicks ----------------------------------------------------------------------

void SoSelection::invokeSelectionPolicy(SoPath *path, SbBool shiftDown) {
  // A NULL path is a click on nothing: single selection clears the list, toggling leaves it as it
  // is.
  switch (policy.getValue()) {
    case SINGLE:
      performSingleSelection(path);
      break;
    case TOGGLE:
      performToggleSelection(path);
      break;
    case SHIFT:
      if (shiftDown)
        performToggleSelection(path);
      else
        performSingleSelection(path);
      break;
    default:
      break;
  }
}

void SoSelection::performSingleSelection(SoPath *path) {
  // Worked out before the list changes, so that start and finish callbacks come in pairs; a click
  // on nothing with nothing selected runs neither.
  const SbBool bracket = selectionList.getLength() > 0 || path != nullptr;
  if (bracket && startCBList != nullptr) startCBList->invokeCallbacks(this);
  if (path == nullptr) {
    deselectAll();
  } else if (findPath(path) != -1) {
    // Keeps the clicked path; callbacks may change the list meanwhile.
    for (int i = selectionList.getLength() - 1; i >= 0; i--) {
      // Paths are compared by content, as the clicked path is a separate copy. Going from the end
      // keeps the lower indices valid after a removal.
      if (i < selectionList.getLength() && !(*selectionList[i] == *path)) removePath(i);
    }
  } else {
    deselectAll();
    addPath(path);
  }
  if (bracket && finishCBList != nullptr) finishCBList->invokeCallbacks(this);
}

void SoSelection::performToggleSelection(SoPath *path) {
  if (path == nullptr) return;
  if (startCBList != nullptr) startCBList->invokeCallbacks(this);
  const int index = findPath(path);
  if (index != -1)
    removePath(index);
  else
    addPath(path);
  if (finishCBList != nullptr) finishCBList->invokeCallbacks(this);
}

void SoSelection::handleEvent(SoHandleEventAction *action) {
  // The children get the event first, so a child that handles the release keeps the selection from
  // changing.
  SoSeparator::handleEvent(action);

  const SoEvent *event = action->getEvent();
  if (event == nullptr || !event->isOfType(SoMouseButtonEvent::getClassTypeId())) return;
  const SoMouseButtonEvent *button = static_cast<const SoMouseButtonEvent *>(event);
  if (button->getButton() != SoMouseButtonEvent::BUTTON1) return;
  const SoButtonEvent::State state = button->getState();
  if (state != SoButtonEvent::DOWN && state != SoButtonEvent::UP) return;

  // The picked path, held while it is used (a filter may hand back a new
  // path that nobody else holds).
  SoPath *picked = nullptr;
  const SoPickedPoint *point = action->getPickedPoint();
  if (point != nullptr) {
    // With the flag set, a point outside this node's subgraph counts as no pick and the filter is
    // not asked.
    if (pickCBFunc == nullptr) {
      picked = point->getPath();
    } else if (!callPickCBOnlyIfSelectable || point->getPath()->containsNode(this)) {
      picked = pickCBFunc(pickCBData, point);
    }
  }
  if (picked != nullptr) picked->ref();

  if (state == SoButtonEvent::DOWN) {
    if (mouseDownPickPath != nullptr) mouseDownPickPath->unref();
    // Remembers the press for the release to compare with. The press is marked handled only if the
    // picked path passes through this node.
    mouseDownPickPath = copyFromThis(picked);
    if (mouseDownPickPath != nullptr) {
      mouseDownPickPath->ref();
      action->setHandled();
    }
  } else {
    if (!action->isHandled()) {
      const SbBool shift = event->wasShiftDown();
      if (picked != nullptr && mouseDownPickPath != nullptr) {
        SoPath *copy = copyFromThis(picked);
        if (copy != nullptr) {
          copy->ref();
          if (*copy == *mouseDownPickPath) {
            // Press and release both fell on this node itself, which acts as a click on nothing
            // but is not marked handled.
            if (copy->getLength() == 1) {
              invokeSelectionPolicy(nullptr, shift);
            } else {
              invokeSelectionPolicy(copy, shift);
              action->setHandled();
            }
          }
          copy->unref();
        }
      } else if (picked == nullptr && mouseDownPickPath == nullptr) {
        invokeSelectionPolicy(nullptr, shift);
        action->setHandled();
      }
    }
    // Dropped after a handled release too, so an old press cannot pair with a later release.
    if (mouseDownPickPath != nullptr) {
      mouseDownPickPath->unref();
      mouseDownPickPath = nullptr;
    }
  }
  if (picked != nullptr) picked->unref();
}
