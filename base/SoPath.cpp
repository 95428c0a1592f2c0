/*
 * Keeps a path as two parallel lists, the nodes and their child indices, with -1 stored for the
 * head. The public append calls check the link to the tail and then use append(node, index), which
 * registers the path with the new node's child list; truncate undoes that. Through this
 * registration insertIndex, removeIndex and replaceIndex keep the stored indices current. Writing
 * stores the head's subgraph and the indices, from which reading finds the nodes again.
 */
#include "SoPath.h"

#include "SoChildList.h"
#include "SoDebugError.h"
#include "SoGroup.h"
#include "SoNode.h"
#include "SoNotList.h"
#include "SoPathList.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SoWriteAction.h"

SoType SoPath::classTypeId;

namespace {
// The index list stores pointers; widening through intptr_t keeps the head's -1 intact when
// getIndex casts it back.
void *indexSlot(int index) { return reinterpret_cast<void *>(static_cast<intptr_t>(index)); }
}  // namespace

void SoPath::initClass() { classTypeId = SoType::createType(SoBase::getClassTypeId(), "Path", createInstance); }

void *SoPath::createInstance() { return new SoPath; }

SoPath::SoPath() : numPublic(0), minNumPublic(0), doAuditors(TRUE) {}

SoPath::SoPath(int approxLength)
    : nodes(approxLength), indices(approxLength), numPublic(0), minNumPublic(0), doAuditors(TRUE) {}

SoPath::SoPath(SoNode *node) : SoPath() { setHead(node); }

SoPath::~SoPath() { truncate(0, FALSE); }

void SoPath::append(SoNode *node, int index) {
  // Marks the cached public length stale. minNumPublic stays, because a node added at the end
  // cannot change which earlier ones are public.
  numPublic = -1;
  nodes.append(node);
  indices.append(indexSlot(index));
  // The flag must be the same here and in the truncate that drops the node, or registrations made
  // and removed would not match.
  if (doAuditors) {
    SoChildList *children = node->getChildren();
    if (children != nullptr) children->addPathAuditor(this);
  }
}

void SoPath::truncate(int start, SbBool doNotify) {
  int full = getFullLength();
  if (start < 0) start = 0;
  if (start > full) start = full;
  if (doAuditors) {
    // Unregisters before the cut below, while the child lists can still be reached through the
    // node list.
    for (int i = start; i < full; i++) {
      SoChildList *children = nodes[i]->getChildren();
      if (children != nullptr) children->removePathAuditor(this);
    }
  }
  nodes.truncate(start);
  indices.truncate(start);
  // All nodes before a cut inside the known public part are public, so the length is known at
  // once: cutting 5 public nodes to 3 gives 3. A later cut leaves both values valid as they are.
  if (start < minNumPublic) numPublic = minNumPublic = start;
  if (doAuditors && doNotify) startNotify();
}

void SoPath::setHead(SoNode *node) {
  truncate(0, FALSE);
  if (node != nullptr) append(node, -1);
  if (doAuditors) startNotify();
}

void SoPath::append(int childIndex) {
  if (getFullLength() == 0) {
    SoDebugError::post("SoPath::append", "Path has no head to append child %d to", childIndex);
    return;
  }
  SoNode *tail = nodes[getFullLength() - 1];
  const SoChildList *children = tail->getChildren();
  if (children == nullptr || childIndex < 0 || childIndex >= children->getLength()) {
    SoDebugError::post("SoPath::append", "Tail of path has no child with index %d", childIndex);
    return;
  }
  append((*children)[childIndex], childIndex);
  if (doAuditors) startNotify();
}

void SoPath::append(SoNode *childNode) {
  if (childNode == nullptr) return;
  if (getFullLength() == 0) {
    setHead(childNode);
    return;
  }
  const SoChildList *children = nodes[getFullLength() - 1]->getChildren();
  int index = (children != nullptr) ? children->find(childNode) : -1;
  if (index < 0) {
    SoDebugError::post("SoPath::append", "Node to append is not a child of path's tail");
    return;
  }
  append(childNode, index);
  if (doAuditors) startNotify();
}

void SoPath::append(const SoPath *fromPath) {
  int otherLength = fromPath->getFullLength();
  if (otherLength == 0) return;
  if (getFullLength() == 0) {
    SoDebugError::post("SoPath::append", "Cannot append a path to an empty path");
    return;
  }
  SoNode *tail = nodes[getFullLength() - 1];
  SoNode *otherHead = fromPath->getHead();
  // A shared node is already here, so only the nodes after it are added. Otherwise the other head
  // needs an index under this tail, since its own stored index is -1.
  if (otherHead != tail) {
    const SoChildList *children = tail->getChildren();
    int index = (children != nullptr) ? children->find(otherHead) : -1;
    if (index < 0) {
      SoDebugError::post("SoPath::append", "Head of path to append is neither the tail nor a child of it");
      return;
    }
    append(otherHead, index);
  }
  for (int i = 1; i < otherLength; i++) append(fromPath->getNode(i), fromPath->getIndex(i));
  if (doAuditors) startNotify();
}

int SoPath::getLength() const {
  if (numPublic != -1) return numPublic;
  int full = getFullLength();
  int result = full;
  // Resumes at the last node known to be public, since its type decides whether the next one is
  // public too: with minNumPublic 3 the scan starts at position 2.
  int start = (minNumPublic < 2) ? 0 : minNumPublic - 1;
  SoType groupType = SoGroup::getClassTypeId();
  // The last node is not tested, as nothing follows it to hide. With 4 nodes and a non-group at
  // position 1, the result is 2.
  for (int i = start; i < full - 1; i++) {
    if (!nodes[i]->isOfType(groupType)) {
      result = i + 1;
      break;
    }
  }
  numPublic = minNumPublic = result;
  return result;
}

SbBool SoPath::containsNode(const SoNode *node) const {
  for (int i = 0; i < getFullLength(); i++) {
    if (nodes[i] == node) return TRUE;
  }
  return FALSE;
}

SbBool SoPath::containsPath(const SoPath *path) const {
  int otherLength = path->getFullLength();
  if (otherLength == 0) return FALSE;
  int start = nodes.find(path->getHead());
  if (start < 0 || getFullLength() - start < otherLength) return FALSE;
  for (int i = 1; i < otherLength; i++) {
    if (nodes[start + i] != path->getNode(i)) return FALSE;
  }
  return TRUE;
}

int SoPath::findFork(const SoPath *path) const {
  if (getFullLength() == 0 || path->getFullLength() == 0 || getHead() != path->getHead()) return -1;
  int m = getFullLength() < path->getFullLength() ? getFullLength() : path->getFullLength();
  for (int i = 1; i < m; i++) {
    // From equal heads, equal indices lead to equal nodes, so comparing indices is enough while
    // they are current. Indices 0, 2 against 0, 3 after the head differ at position 2 and give 1.
    if (getIndex(i) != path->getIndex(i)) return i - 1;
  }
  return m - 1;
}

SoPath *SoPath::copy(int startFromNodeIndex, int numNodes) const {
  SoPath *result = new SoPath(numNodes > 0 ? numNodes : getFullLength());
  int full = getFullLength();
  if (startFromNodeIndex < 0 || startFromNodeIndex >= full) return result;
  // With 5 nodes, start 3 and count 4, end comes to 6 and is cut back to 4, so two nodes are
  // copied.
  int end = (numNodes == 0) ? full - 1 : startFromNodeIndex + numNodes - 1;
  if (end > full - 1) end = full - 1;
  result->append(nodes[startFromNodeIndex], -1);
  for (int i = startFromNodeIndex + 1; i <= end; i++) result->append(nodes[i], getIndex(i));
  return result;
}

int operator==(const SoPath &p1, const SoPath &p2) {
  if (&p1 == &p2) return TRUE;
  int n = p1.getFullLength();
  if (n != p2.getFullLength()) return FALSE;
  for (int i = n - 1; i >= 0; i--) {
    if (p1.nodes[i] != p2.nodes[i] || p1.getIndex(i) != p2.getIndex(i)) return FALSE;
  }
  return TRUE;
}

SoPath *SoPath::getByName(const SbName &name) { return static_cast<SoPath *>(SoBase::getNamedBase(name, classTypeId)); }

int SoPath::getByName(const SbName &name, SoPathList &list) { return SoBase::getNamedBases(name, list, classTypeId); }

void SoPath::insertIndex(SoNode *parent, int newIndex) {
  int p = nodes.find(parent);
  if (p < 0 || p == getFullLength() - 1) return;
  int q = p + 1;
  int index = getIndex(q);
  // A child inserted at or before the path's own child moves it up: with index 3, inserting at 3
  // gives 4, inserting at 4 changes nothing.
  if (index >= newIndex) indices[q] = indexSlot(index + 1);
}

void SoPath::removeIndex(SoNode *parent, int oldIndex) {
  int p = nodes.find(parent);
  if (p < 0 || p == getFullLength() - 1) return;
  int q = p + 1;
  int index = getIndex(q);
  // Losing the path's own child makes the parent the tail. With index 3, removal at 1 gives 2.
  if (index == oldIndex)
    truncate(q, FALSE);
  else if (index > oldIndex)
    indices[q] = indexSlot(index - 1);
}

void SoPath::replaceIndex(SoNode *parent, int index, SoNode *newChild) {
  int p = nodes.find(parent);
  if (p < 0 || p == getFullLength() - 1) return;
  int q = p + 1;
  if (getIndex(q) == index) {
    // The nodes below the old child go with it, so the path then ends at the new child.
    truncate(q, FALSE);
    append(newChild, index);
  }
}

// Follows the notification records from the head back towards the origin of the change, in step
// with the path's nodes. Once the records leave the path, the position of the sibling they pass
// through decides.
SbBool SoPath::isRelevantNotification(SoNotList *list) const {
  const SoNotRec *rec = list->getLastRec();
  if (rec == nullptr || getFullLength() == 0 || rec->getBase() != getHead()) return FALSE;
  int length = getLength();
  int pos = 0;
  for (;;) {
    const SoNotRec *next = rec->getPrevious();
    // The change happened at this node of the path or below the tail.
    if (next == nullptr || next->getType() != SoNotRec::PARENT) return TRUE;
    rec = next;
    if (++pos >= length) return TRUE;
    if (rec->getBase() != getNode(pos)) break;
  }

  // The change came from a child of the node at pos-1 that is not on the
  // path. A later sibling cannot affect the path.
  SoBase *base = rec->getBase();
  if (!base->isOfType(SoNode::getClassTypeId())) return TRUE;
  const SoChildList *children = getNode(pos - 1)->getChildren();
  int index = (children != nullptr) ? children->find(base) : -1;
  // With the path's child at 2, a change from a sibling at 3 is dropped, while one from 1 goes on
  // to the state check below.
  if (index > getIndex(pos)) return FALSE;

  // An earlier sibling: only a chain of nodes that change the traversal
  // state reaches the path.
  for (;;) {
    base = rec->getBase();
    if (!base->isOfType(SoNode::getClassTypeId()) || !static_cast<SoNode *>(base)->affectsState()) return FALSE;
    const SoNotRec *next = rec->getPrevious();
    if (next == nullptr || next->getType() != SoNotRec::PARENT) return TRUE;
    rec = next;
  }
}

void SoPath::write(SoWriteAction *writeAction) {
  SoOutput *out = writeAction->getOutput();
  if (writeHeader(out, nullptr)) return;
  const int length = getFullLength();
  if (length > 0) writeAction->traverse(getHead());

  if (!out->isBinary()) out->indent();
  out->write(length > 0 ? length - 1 : 0);
  if (!out->isBinary()) out->write('\n');

  for (int i = 1; i < length; i++) {
    // Siblings before the path's child that are not written shift it.
    int index = getIndex(i);
    const SoChildList *children = getNode(i - 1)->getChildren();
    int skipped = 0;
    // Reading looks the index up among the children that were written, so index 4 with two
    // unwritten siblings before it becomes 2.
    for (int j = 0; children != nullptr && j < index && j < children->getLength(); j++)
      if (!(*children)[j]->shouldWrite()) skipped++;
    if (!out->isBinary()) out->indent();
    out->write(index - skipped);
    if (!out->isBinary()) out->write('\n');
  }
  writeFooter(out);
}

SbBool SoPath::readInstance(SoInput *in, unsigned short) {
  SoBase *base = nullptr;
  if (!SoBase::read(in, base, SoNode::getClassTypeId())) return FALSE;
  if (base == nullptr) return TRUE;
  setHead(static_cast<SoNode *>(base));

  int numIndices;
  if (!in->read(numIndices) || numIndices < 0) {
    SoReadError::post(in, "Couldn't read number of indices in path");
    return FALSE;
  }
  for (int i = 0; i < numIndices; i++) {
    int index;
    if (!in->read(index)) {
      SoReadError::post(in, "Couldn't read indices of path");
      return FALSE;
    }
    // An index must name a child of the current tail.
    SoNode *tail = getNode(getFullLength() - 1);
    const SoChildList *children = tail->getChildren();
    // Checked here although append checks too: append returns nothing, so reading would go on from
    // the wrong tail after a refused index.
    if (children == nullptr || index < 0 || index >= children->getLength()) {
      SoReadError::post(in, "Path index %d names no child", index);
      return FALSE;
    }
    append(index);
  }
  return TRUE;
}
