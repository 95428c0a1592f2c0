/*
 * Derives a full table of functions per node type from the few set by addMethod. Setting one only
 * records it and bumps a count shared by all lists; setUp notices the change and refills entries,
 * the parent's first. SoAction calls setUp before traversing.
 */
#include "SoActionMethodList.h"

#include "SoAction.h"
#include "SoNode.h"

int SoActionMethodList::additions = 0;

namespace {
void *asPointer(SoActionMethod m) { return reinterpret_cast<void *>(m); }
// The cast keeps the index from being negative: -1 would become 65535.
int dataIndex(SoType t) { return static_cast<unsigned short>(t.getData()); }
}  // namespace

SoActionMethodList::SoActionMethodList(SoActionMethodList *parentList)
    : parent(parentList), numValidTypes(0), validAdditions(-1) {}

void SoActionMethodList::dummyAction(SoAction *, SoNode *) {}

SoActionMethod SoActionMethodList::fallback() { return SoAction::nullAction; }

void SoActionMethodList::addMethod(SoType nodeType, SoActionMethod method) {
  if (nodeType.isBad()) return;
  explicitEntries[dataIndex(nodeType)] = asPointer(method);
  numValidTypes = 0;
  additions++;
}

// The walk starts at the type itself, so its own entry wins, and stops after SoNode; NULL means
// that none was found.
SoActionMethod SoActionMethodList::parentMethod(SoType nodeType) const {
  SoType nodeClass = SoNode::getClassTypeId();
  for (SoType t = nodeType; !t.isBad(); t = t.getParent()) {
    SoActionMethod m = explicitAt(dataIndex(t));
    if (m != nullptr) return m;
    if (t == nodeClass) break;
  }
  return nullptr;
}

void SoActionMethodList::setUp() {
  if (numValidTypes == SoType::getNumTypes() && validAdditions == additions) return;
  if (parent != nullptr) parent->setUp();

  SoActionMethod rootEntry = explicitAt(dataIndex(SoNode::getClassTypeId()));
  if (rootEntry == nullptr) rootEntry = (parent == nullptr) ? SoAction::nullAction : dummyAction;

  SoTypeList nodeTypes;
  SoType::getAllDerivedFrom(SoNode::getClassTypeId(), nodeTypes);
  entries.truncate(0);
  for (int i = 0; i < nodeTypes.getLength(); i++) {
    SoType t = nodeTypes[i];
    SoActionMethod m = parentMethod(t);
    if (m == nullptr) m = rootEntry;
    // Resolved now, so that traversal needs no climb through parent tables.
    if (m == dummyAction) m = parent->get(dataIndex(t));
    entries[dataIndex(t)] = asPointer(m);
  }
  numValidTypes = SoType::getNumTypes();
  validAdditions = additions;
}
