/*
 * Presents a path as the sequence of node kits on it, while SoPath goes on storing every node. The
 * reading methods walk the full path and count the kits, with the head taken as kit 0 whatever its
 * type. The editing methods turn a kit into a full-path position and then use SoPath's own
 * truncate and append. Both appends find their way down with searchBelowTail, which reuses one
 * search action shared by all paths of this class.
 */
#include "SoNodeKitPath.h"

#include "SoBaseKit.h"
#include "SoSearchAction.h"

SoSearchAction *SoNodeKitPath::searchAction = nullptr;

SoNodeKitPath::~SoNodeKitPath() {}

SbBool SoNodeKitPath::isKit(const SoNode *node) {
  return node != nullptr && node->isOfType(SoBaseKit::getClassTypeId());
}

// A path of kit, group, kit, shape has full length 4 and kit length 2: the head is counted up
// front and the loop adds the kit at position 2.
int SoNodeKitPath::getLength() const {
  const int full = getFullLength();
  if (full == 0) return 0;
  int count = 1;
  for (int i = 1; i < full; i++)
    if (isKit(SoPath::getNode(i))) count++;
  return count;
}

SoNode *SoNodeKitPath::getTail() const {
  const int full = getFullLength();
  if (full == 0) return nullptr;
  for (int i = full - 1; i > 0; i--)
    if (isKit(SoPath::getNode(i))) return SoPath::getNode(i);
  return SoPath::getHead();
}

// An index past the last kit gives the last kit, because the loop just runs out of path.
SoNode *SoNodeKitPath::getNode(int i) const {
  const int full = getFullLength();
  if (full == 0 || i < 0) return nullptr;
  SoNode *found = SoPath::getHead();
  int count = 0;
  for (int pos = 1; pos < full && count < i; pos++) {
    if (isKit(SoPath::getNode(pos))) {
      found = SoPath::getNode(pos);
      count++;
    }
  }
  return found;
}

// Index 0 is the tail kit, and an index beyond the first kit ends at the head.
SoNode *SoNodeKitPath::getNodeFromTail(int i) const {
  const int full = getFullLength();
  if (full == 0) return nullptr;
  if (i < 0) return getTail();
  int count = 0;
  for (int pos = full - 1; pos > 0; pos--) {
    if (!isKit(SoPath::getNode(pos))) continue;
    if (count == i) return SoPath::getNode(pos);
    count++;
  }
  return SoPath::getHead();
}

void SoNodeKitPath::truncate(int start) {
  SoNode *kit = getNode(start);
  int where = 0;
  // On a path of kit, group, kit, shape, a start of 1 finds position 2, so the first kit and the
  // hidden group remain.
  for (int pos = getFullLength() - 1; pos >= 0 && kit != nullptr; pos--)
    if (SoPath::getNode(pos) == kit) {
      where = pos;
      break;
    }
  SoPath::truncate(where);
}

void SoNodeKitPath::cutBackTo(const SoNode *node) {
  int pos = getFullLength() - 1;
  while (pos >= 0 && SoPath::getNode(pos) != node) pos--;
  if (pos >= 0) SoPath::truncate(pos + 1);
}

SoPath *SoNodeKitPath::searchBelowTail(SoNode *node) {
  SoNode *tail = getTail();
  // The switch belongs to the kit class as a whole, so its earlier value is put back as soon as
  // the search is done.
  SbBool wasSearching = SoBaseKit::isSearchingChildren();
  SoBaseKit::setSearchingChildren(TRUE);
  if (searchAction == nullptr)
    searchAction = new SoSearchAction;
  else
    searchAction->reset();
  searchAction->setNode(node);
  searchAction->apply(tail);
  SoBaseKit::setSearchingChildren(wasSearching);
  // Hidden nodes below the tail kit are cut off, so that the nodes found can be appended directly
  // after it.
  cutBackTo(tail);
  // The path belongs to the shared action, so it has to be used before the next search resets it.
  SoPath *found = searchAction->getPath();
  return (found != nullptr && found->getHead() == tail) ? found : nullptr;
}

void SoNodeKitPath::append(SoBaseKit *childKit) {
  if (childKit == nullptr) return;
  if (getLength() == 0) {
    setHead(childKit);
    return;
  }
  SoPath *found = searchBelowTail(childKit);
  if (found == nullptr) return;
  // Entry 0 of the found path is the tail kit, already on this path, so the child indices are
  // taken from 1 on.
  for (int i = 1; i < found->getFullLength(); i++) SoPath::append(found->getIndex(i));
}

void SoNodeKitPath::append(const SoNodeKitPath *fromPath) {
  if (fromPath == nullptr || fromPath->getFullLength() == 0 || getLength() == 0) return;
  SoPath *found = searchBelowTail(fromPath->getHead());
  if (found == nullptr) return;
  for (int i = 1; i < found->getFullLength(); i++) SoPath::append(found->getIndex(i));
  // The head of fromPath was reached by the loop above, so this one also starts at 1.
  for (int i = 1; i < fromPath->getFullLength(); i++) SoPath::append(fromPath->getIndex(i));
}

SbBool SoNodeKitPath::containsNode(SoBaseKit *node) const {
  for (int i = 0; i < getLength(); i++)
    if (getNode(i) == node) return TRUE;
  return FALSE;
}

// Gives the index of the last kit the two chains share: A, B, C against A, B, D gives 1. Different
// heads give -1, and so do two empty paths. If one chain continues the other, the result is the
// shorter one's last index.
int SoNodeKitPath::findFork(const SoNodeKitPath *path) const {
  if (path == nullptr || getNode(0) != path->getNode(0)) return -1;
  int n = getLength() < path->getLength() ? getLength() : path->getLength();
  for (int i = 1; i < n; i++)
    if (getNode(i) != path->getNode(i)) return i - 1;
  return n - 1;
}

// Compares the kits by address; hidden nodes between them do not count.
int operator==(const SoNodeKitPath &p1, const SoNodeKitPath &p2) {
  int n = p1.getLength();
  if (n != p2.getLength()) return FALSE;
  for (int i = 0; i < n; i++)
    if (p1.getNode(i) != p2.getNode(i)) return FALSE;
  return TRUE;
}
