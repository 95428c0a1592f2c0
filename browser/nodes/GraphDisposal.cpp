#include "GraphDisposal.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <vector>

#include "SoChildList.h"
#include "SoGroup.h"
#include "SoIdleSensor.h"
#include "SoNode.h"
#include "WWWInline.h"
#include "WorldBudgets.h"

namespace {

// The references held here, last in first out (so a graph goes depth
// first and the list stays as short as the graph is deep and wide). Made
// with the program, so that using it never needs memory that may be short.
std::vector<SoBase *> *const heldList = new std::vector<SoBase *>;
std::vector<SoBase *> &held() { return *heldList; }

void (*goneCB)(void *) = nullptr;
void *goneData = nullptr;

void releaseCB(void *, SoSensor *) {
  if (!GraphDisposal::releaseFor(WorldBudgets::turnMs)) {
    // What is left goes in the next turns.
    GraphDisposal::release(nullptr);
    return;
  }
  if (goneCB != nullptr) goneCB(goneData);
}

// Made with the program too.
SoIdleSensor *const disposalSensor = new SoIdleSensor(releaseCB, nullptr);
SoIdleSensor *sensor() { return disposalSensor; }

// At most this many children are taken from a node at a time: a group of
// a hundred thousand children is taken apart over several steps.
const int kChildrenAtOnce = 1024;

// A node about to go (held here alone) gives up its last children, up to
// kChildrenAtOnce of them, each taken over here (referenced once more);
// how many (0 when it holds none: it may go alone). Groups and inlines
// only: the children other nodes hold (parts of node kits) go with them.
int takeChildren(SoBase *object) {
  if (!object->isOfType(SoNode::getClassTypeId())) return 0;
  SoNode *node = static_cast<SoNode *>(object);
  if (!node->isOfType(SoGroup::getClassTypeId()) && !node->isOfType(WWWInline::getClassTypeId())) return 0;
  SoChildList *children = node->getChildren();
  const int n = children != nullptr ? children->getLength() : 0;
  if (n == 0) return 0;
  std::vector<SoBase *> &list = held();
  const int from = n > kChildrenAtOnce ? n - kChildrenAtOnce : 0;
  // No room to hold them: the node goes with all below it at once.
  const size_t needed = list.size() + static_cast<size_t>(n - from);
  try {
    if (needed > list.capacity()) list.reserve(std::max(needed, list.capacity() * 2));
  } catch (const std::bad_alloc &) {
    return 0;
  }
  for (int i = n - 1; i >= from; i--) {
    SoNode *child = (*children)[i];
    child->ref();
    list.push_back(child);
  }
  children->truncate(from);
  return n - from;
}

}  // namespace

void GraphDisposal::release(SoBase *object) noexcept {
  if (object != nullptr) {
    try {
      held().push_back(object);
    } catch (const std::bad_alloc &) {
      // No room to hold it: it goes now, whole.
      object->unref();
    }
  }
  if (!held().empty()) sensor()->schedule();
}

bool GraphDisposal::releaseFor(int ms) noexcept {
  std::vector<SoBase *> &list = held();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The clock is looked at after every so many nodes let go or taken.
  unsigned work = 0;
  while (!list.empty()) {
    // The last taken goes first: a node stays below the children it gave
    // up until it has given up all of them.
    SoBase *object = list.back();
    const int taken = object->getRefCount() == 1 ? takeChildren(object) : 0;
    if (taken == 0) {
      list.pop_back();
      object->unref();
    }
    work += 1 + static_cast<unsigned>(taken);
    if (work >= 256) {
      work = 0;
      if (std::chrono::steady_clock::now() >= deadline) break;
    }
  }
  return list.empty();
}

size_t GraphDisposal::waiting() { return held().size(); }

void GraphDisposal::setGoneCallback(void (*gone)(void *data), void *data) {
  goneCB = gone;
  goneData = data;
}

void GraphDisposal::forgetGoneCallback(void *data) {
  if (goneData == data) setGoneCallback(nullptr, nullptr);
}
