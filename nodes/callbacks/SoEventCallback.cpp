/*
 * Runs application functions for input events that reach the node. handleEvent stores the action,
 * checks the path of interest against the pick and calls invokeCallbacks, which filters the
 * records by event type. The getters and setHandled work through the stored action, so they have
 * an effect only while the functions run.
 */
#include "SoEventCallback.h"

#include <vector>

#include "SoEvent.h"
#include "SoHandleEventAction.h"
#include "SoPath.h"
#include "SoPickedPoint.h"

SO_NODE_SOURCE(SoEventCallback);

namespace {
// Keeps a node alive for a scope. A node that was referenced is released
// normally (and deleted when a callback dropped its last reference); an
// unreferenced one is left as it was found.
class Hold {
 public:
  // The count is read before the body takes its reference; afterwards it would be above zero for
  // every node.
  explicit Hold(SoNode *n) : node(n), wasHeld(n->getRefCount() > 0) { node->ref(); }
  ~Hold() {
    if (wasHeld)
      node->unref();
    else
      node->unrefNoDelete();
  }
  Hold(const Hold &) = delete;
  Hold &operator=(const Hold &) = delete;

 private:
  SoNode *node;
  SbBool wasHeld;
};
}  // namespace

void SoEventCallback::initClass() { SO_NODE_INIT_CLASS(SoEventCallback, SoNode, "EventCallback"); }

SoEventCallback::SoEventCallback() {
  SO_NODE_CONSTRUCTOR(SoEventCallback);
  isBuiltIn = TRUE;
}

SoEventCallback::~SoEventCallback() {
  if (pathOfInterest != nullptr) pathOfInterest->unref();
  for (int i = 0; i < records.getLength(); i++) delete static_cast<Record *>(records[i]);
}

void SoEventCallback::setPath(SoPath *path) {
  // Referenced before the old path is released, because the caller may pass the very path held
  // here, which would otherwise be deleted before it is copied.
  if (path != nullptr) path->ref();
  if (pathOfInterest != nullptr) pathOfInterest->unref();
  pathOfInterest = nullptr;
  if (path != nullptr) {
    pathOfInterest = path->copy();
    pathOfInterest->ref();
    path->unref();
  }
}

void SoEventCallback::addEventCallback(SoType eventType, SoEventCallbackCB *func, void *localData) {
  records.append(new Record{eventType, func, localData});
}

void SoEventCallback::removeEventCallback(SoType eventType, SoEventCallbackCB *func, void *localData) {
  // Runs backwards so that a removal does not shift records still to be visited.
  for (int i = records.getLength() - 1; i >= 0; i--) {
    Record *r = static_cast<Record *>(records[i]);
    if (r->eventType == eventType && r->func == func && r->data == localData) {
      records.remove(i);
      delete r;
    }
  }
}

const SoEvent *SoEventCallback::getEvent() const { return eventAction != nullptr ? eventAction->getEvent() : nullptr; }

const SoPickedPoint *SoEventCallback::getPickedPoint() const {
  return eventAction != nullptr ? eventAction->getPickedPoint() : nullptr;
}

void SoEventCallback::setHandled() {
  if (eventAction != nullptr) eventAction->setHandled();
}

SbBool SoEventCallback::isHandled() const { return eventAction != nullptr && eventAction->isHandled(); }

void SoEventCallback::invokeCallbacks(const SoEvent *event) {
  // The functions may add or remove records or drop the node's last
  // reference: they run from a copy while the node is held.
  std::vector<Record> copy;
  copy.reserve(static_cast<size_t>(records.getLength()));
  // Records are copied by value, so one deleted by a function does no harm to the loop. A function
  // removed during an event still runs for that event, and one added waits for the next.
  for (int i = 0; i < records.getLength(); i++) copy.push_back(*static_cast<Record *>(records[i]));
  Hold hold(this);
  for (const Record &r : copy)
    if (event->isOfType(r.eventType)) r.func(r.data, this);
}

void SoEventCallback::handleEvent(SoHandleEventAction *action) {
  eventAction = action;
  SbBool run = TRUE;
  if (pathOfInterest != nullptr) {
    const SoPickedPoint *pp = action->getPickedPoint();
    // With a path of interest set, an event with nothing picked runs no function.
    run = pp != nullptr && pp->getPath() != nullptr && pp->getPath()->containsPath(pathOfInterest);
  }
  const SoEvent *event = action->getEvent();
  // invokeCallbacks drops its own hold on return; this one keeps the node alive until eventAction
  // has been cleared below.
  Hold hold(this);
  if (run && event != nullptr) invokeCallbacks(event);
  eventAction = nullptr;
}
