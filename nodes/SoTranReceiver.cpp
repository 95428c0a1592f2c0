/*
 * Replays a stream of scene edits onto a local scene. A loop reads command codes and dispatches
 * them; new nodes arrive in the scene format followed by the sender's identifiers, and two
 * dictionaries tie those identifiers to local nodes. A node that arrives under a known identifier
 * gives way to the local one, so sharing on the sender's side is kept here. Entries count how
 * often the sender named a node, and taking a child out gives such a count back.
 */
#include "SoTranReceiver.h"

#include "SbName.h"
#include "SbString.h"
#include "SoDB.h"
#include "SoDebugError.h"
#include "SoFieldData.h"
#include "SoGroup.h"
#include "SoInput.h"
#include "SoNode.h"

namespace {

// A node known by a sender identifier, and how often the sender named it.
struct TranEntry {
  // The entry owns one reference on the node, taken in addEntry and given back when the entry is
  // deleted.
  SoNode *node;
  int refCount;
};

// The key is the address of the name's string, not its text; this works because equal names share
// one string.
SbDictKey nameKey(const SbName &name) { return reinterpret_cast<SbDictKey>(name.getString()); }
SbDictKey nodeKey(const SoNode *node) { return reinterpret_cast<SbDictKey>(node); }

// These values are read from the stream and must equal the ones the sender writes.
enum Command { INSERT = 0, INSERT_AT = 1, REMOVE = 2, REPLACE = 3, MODIFY = 4, END_BATCH = 5 };

SoGroup *asGroup(SoNode *node) {
  return (node != nullptr && node->isOfType(SoGroup::getClassTypeId())) ? static_cast<SoGroup *>(node) : nullptr;
}

}  // namespace

// The root is entered as "0", which the sender writes for a null node, so an edit whose parent is
// null there applies to the root here.
SoTranReceiver::SoTranReceiver(SoGroup *rootNode) : root(rootNode), nameToEntryDict(251), nodeToNameDict(251) {
  addEntry(root, "0");
}

SoTranReceiver::~SoTranReceiver() { nameToEntryDict.applyToAll(deleteDictEntry); }

// Only the entry dictionary owns anything; the node-to-name dictionary just points at strings, so
// the destructor need not walk it.
void SoTranReceiver::deleteDictEntry(SbDictKey, void *value) {
  TranEntry *entry = static_cast<TranEntry *>(value);
  entry->node->unref();
  delete entry;
}

void SoTranReceiver::addEntry(SoNode *node, const char *name) {
  SbName id(name);
  TranEntry *entry = new TranEntry{node, 1};
  node->ref();
  nameToEntryDict.enter(nameKey(id), entry);
  nodeToNameDict.enter(nodeKey(node), const_cast<char *>(id.getString()));
}

// Commands take effect one by one: when a later one fails, the earlier ones stay applied. Input
// that ends before the end-of-batch code gives FALSE.
SbBool SoTranReceiver::interpret(SoInput *in) {
  for (;;) {
    int code;
    if (!in->read(code)) return FALSE;
    SbBool done = FALSE;
    if (!interpretCommand(code, in, done)) {
      SoDebugError::post("SoTranReceiver::interpret", "in command \"%d\"", code);
      return FALSE;
    }
    if (done) return TRUE;
  }
}

SbBool SoTranReceiver::interpretCommand(int commandType, SoInput *in, SbBool &done) {
  SoNode *node = nullptr, *parent = nullptr;
  int index;
  switch (commandType) {
    case INSERT:
      if (!getNodeAndNames(in, node)) return FALSE;
      root->addChild(node);
      // getNodeAndNames hands over a reference; it can go once the parent holds its own.
      node->unref();
      return TRUE;

    case INSERT_AT: {
      if (!getNodeAndNames(in, node)) return FALSE;
      // When the parent is unknown the index is not read, and the short-circuit on ok keeps the
      // unset value from being used.
      SbBool ok = getNodeReference(in, parent) && in->read(index);
      SoGroup *group = asGroup(parent);
      // The parent must be a group and the index a place among its
      // children: both come from outside.
      ok = ok && group != nullptr && index >= 0 && index <= group->getNumChildren();
      if (ok) group->insertChild(node, index);
      node->unref();
      return ok;
    }

    case REMOVE: {
      if (!getNodeReference(in, parent) || !in->read(index)) return FALSE;
      SoGroup *group = asGroup(parent);
      if (group == nullptr) return FALSE;
      // An index out of range is passed over and still counts as success; only a parent that is no
      // group fails the command.
      if (index >= 0 && index < group->getNumChildren()) {
        // The entries go first, while the group still keeps the child alive.
        removeNodeReferences(group->getChild(index));
        group->removeChild(index);
      }
      return TRUE;
    }

    case REPLACE: {
      if (!getNodeReference(in, parent) || !in->read(index)) return FALSE;
      // The new node is read before the target is checked, so the stream stands at the next
      // command even when the index is out of range. Counting its names first also keeps a node
      // that both old and new child contain from being forgotten.
      if (!getNodeAndNames(in, node)) return FALSE;
      SoGroup *group = asGroup(parent);
      if (group != nullptr && index >= 0 && index < group->getNumChildren()) {
        removeNodeReferences(group->getChild(index));
        group->removeChild(index);
        group->insertChild(node, index);
      }
      node->unref();
      return group != nullptr;
    }

    case MODIFY: {
      SoNode *copy;
      // No identifiers follow the node here: the copy only carries field values and is dropped
      // after the overlay.
      if (!getNodeReference(in, node) || !getNode(in, copy)) return FALSE;
      const SoFieldData *fd = node->getFieldData();
      // Only two nodes of one class share a description.
      if (fd != nullptr && copy->getTypeId() == node->getTypeId()) fd->overlay(node, copy, TRUE);
      copy->unref();
      return TRUE;
    }

    case END_BATCH:
      done = TRUE;
      return TRUE;

    default:
      return FALSE;
  }
}

// On success the caller owns a reference; a read that yields no node counts as a failure.
SbBool SoTranReceiver::getNode(SoInput *in, SoNode *&node) {
  node = nullptr;
  if (!SoDB::read(in, node) || node == nullptr) return FALSE;
  node->ref();
  return TRUE;
}

SbBool SoTranReceiver::getNodeAndNames(SoInput *in, SoNode *&node) {
  if (!getNode(in, node)) return FALSE;
  SoNode *known = nullptr;
  if (!getNodeNames(in, node, TRUE, known)) {
    node->unref();
    node = nullptr;
    return FALSE;
  }
  if (known != nullptr) {
    // The sender sent a node the receiver has already: it is shared.
    known->ref();
    node->unref();
    node = known;
  }
  return TRUE;
}

// Reads the identifiers in the order the sender walks the nodes, parent before children. The
// stream carries no child counts, so the group just read decides how many identifiers are taken.
SbBool SoTranReceiver::getNodeNames(SoInput *in, SoNode *node, SbBool lookup, SoNode *&oldNode) {
  oldNode = nullptr;
  SbString text;
  if (!in->read(text)) return FALSE;
  if (lookup) {
    SbName id(text);
    void *value;
    if (nameToEntryDict.find(nameKey(id), value)) {
      TranEntry *entry = static_cast<TranEntry *>(value);
      // A node inserted under two parents has count 2: the first removal leaves 1 and keeps the
      // entry, the second drops it.
      entry->refCount++;
      oldNode = entry->node;
    } else {
      addEntry(node, id.getString());
    }
  }

  SoGroup *group = asGroup(node);
  if (group == nullptr) return TRUE;
  for (int i = 0; i < group->getNumChildren(); i++) {
    SoNode *knownChild = nullptr;
    if (!getNodeNames(in, group->getChild(i), oldNode == nullptr, knownChild)) return FALSE;
    if (knownChild != nullptr) group->replaceChild(i, knownChild);
  }
  return TRUE;
}

// The node comes back without a reference of its own; an identifier never entered is a failure.
SbBool SoTranReceiver::getNodeReference(SoInput *in, SoNode *&node) {
  node = nullptr;
  SbString text;
  if (!in->read(text)) return FALSE;
  void *value;
  if (!nameToEntryDict.find(nameKey(SbName(text)), value)) return FALSE;
  node = static_cast<TranEntry *>(value)->node;
  return TRUE;
}

void SoTranReceiver::removeNodeReferences(SoNode *node) {
  void *nameValue;
  if (!nodeToNameDict.find(nodeKey(node), nameValue)) return;
  SbName id(static_cast<const char *>(nameValue));
  void *value;
  if (!nameToEntryDict.find(nameKey(id), value)) return;
  TranEntry *entry = static_cast<TranEntry *>(value);
  // Still named elsewhere, so the entries of its children must stay too.
  if (--entry->refCount > 0) return;

  nameToEntryDict.remove(nameKey(id));
  nodeToNameDict.remove(nodeKey(node));
  SoGroup *group = asGroup(node);
  if (group != nullptr)
    for (int i = 0; i < group->getNumChildren(); i++) removeNodeReferences(group->getChild(i));
  delete entry;
  // Released last, because the walk over the children needs the group alive.
  node->unref();
}
