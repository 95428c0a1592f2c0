/*
 * Keeps the sorted list of node ids behind an accumulated value and uses it to compare and capture
 * elements. A push copies the list from the level below, after which subclasses add ids or start
 * over with one node or none. Starting over also ends the dependence on the level below, which
 * captureThis then leaves out.
 */
#include "SoAccumulatedElement.h"

#include "SoNode.h"

SO_ELEMENT_SOURCE(SoAccumulatedElement);

void SoAccumulatedElement::initClass() {
  classTypeId = registerClass(SoElement::getClassTypeId(), "AccumulatedElement", nullptr, FALSE, classStackIndex);
}

SoAccumulatedElement::SoAccumulatedElement() : accumulatesWithParentFlag(TRUE) {}

SoAccumulatedElement::~SoAccumulatedElement() {}

namespace {
// The list holds pointers, so ids are stored as pointer values that must never be dereferenced.
void *idToPointer(uint32_t id) { return reinterpret_cast<void *>(static_cast<uintptr_t>(id)); }
}  // namespace

SbBool SoAccumulatedElement::matches(const SoElement *elt) const {
  const SoAccumulatedElement *other = static_cast<const SoAccumulatedElement *>(elt);
  if (other->nodeIds.getLength() != nodeIds.getLength()) return FALSE;
  for (int i = 0; i < nodeIds.getLength(); i++)
    if (nodeIds.get(i) != other->nodeIds.get(i)) return FALSE;
  return TRUE;
}

SoElement *SoAccumulatedElement::copyMatchInfo() const {
  // The copy carries the ids that matches needs, not the subclass's value.
  SoAccumulatedElement *result = static_cast<SoAccumulatedElement *>(getTypeId().createInstance());
  if (result != nullptr) result->nodeIds.copy(nodeIds);
  return result;
}

void SoAccumulatedElement::captureThis(SoState *state) const {
  SoElement::captureThis(state);
  // The call repeats down the stack until an instance that started over, or the bottom.
  if (accumulatesWithParentFlag && getNextInStack() != nullptr) getNextInStack()->captureThis(state);
}

void SoAccumulatedElement::push(SoState *) {
  const SoAccumulatedElement *below = static_cast<const SoAccumulatedElement *>(getNextInStack());
  if (below != nullptr) nodeIds.copy(below->nodeIds);
  accumulatesWithParentFlag = TRUE;
}

void SoAccumulatedElement::clearNodeIds() {
  nodeIds.truncate(0);
  accumulatesWithParentFlag = FALSE;
}

void SoAccumulatedElement::addNodeId(const SoNode *node) {
  const uint32_t id = node->getNodeId();
  const int n = nodeIds.getLength();
  // Ids grow as nodes change, and a traversal meets the nodes of a world
  // read in order: most often the id goes at the end.
  if (n == 0 || getNodeId(n - 1) < id) {
    nodeIds.append(idToPointer(id));
    return;
  }
  int low = 0, high = n;  // the first id not below id lies in [low, high]
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (getNodeId(mid) < id)
      low = mid + 1;
    else
      high = mid;
  }
  // low is a valid index here, because an id above the last one was appended earlier. Adding 5 to
  // 3, 7, 9 ends with low at 1, so 5 goes before 7.
  if (getNodeId(low) == id) return;
  nodeIds.insert(idToPointer(id), low);
}

void SoAccumulatedElement::setNodeId(const SoNode *node) {
  nodeIds.truncate(0);
  nodeIds.append(idToPointer(node->getNodeId()));
  accumulatesWithParentFlag = FALSE;
}
