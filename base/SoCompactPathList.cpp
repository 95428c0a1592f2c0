/*
 * Packs a path list into one int array by recursion over path depth, then lets a traversal follow
 * it with push and pop. The constructor sizes the array and the stack from the path lengths, fill
 * writes the entries, and reset puts the position at the head. Off the paths curNode is -1, and
 * getChildren then reports no children.
 */
#include "SoCompactPathList.h"

#include "SoDebugError.h"
#include "SoPath.h"
#include "SoPathList.h"

namespace {
const int kMinStackSize = 128;
}  // namespace

SoCompactPathList::SoCompactPathList(const SoPathList &list)
    : array(nullptr), arraySize(1), curNode(0), stack(nullptr), stackSize(kMinStackSize), stackDepth(0), overflow(0) {
  int n = list.getLength();
  SoNode *head = (n > 0) ? list[0]->getHead() : nullptr;
  for (int i = 0; i < n; i++) {
    const SoPath *p = list[i];
    if (i > 0 && p->getHead() != head)
      SoDebugError::postWarning("SoCompactPathList::SoCompactPathList", "Not all paths have same head node");
    int len = p->getFullLength();
    // An upper bound: each node below the head costs at most three ints, its own count plus an
    // index and a position in its parent's entry. Two paths of length 3 that share their middle
    // node reserve 1 + 6 + 6 = 13 and use 10.
    if (len > 1) arraySize += 3 * (len - 1);
    // A push for every node below the head, plus the head's entry.
    if (len + 1 > stackSize) stackSize = len + 1;
  }
  array = new int[arraySize];
  for (int i = 0; i < arraySize; i++) array[i] = 0;
  stack = new int[stackSize];
  if (n > 0) fill(0, 1, list, 0, n);
  reset();
}

SoCompactPathList::~SoCompactPathList() {
  delete[] array;
  delete[] stack;
}

// Writes at pos the entry for count paths from first on, then its whole subtree, and returns the
// next free position.
int SoCompactPathList::fill(int pos, int depth, const SoPathList &list, int first, int count) {
  if (depth >= list[first]->getFullLength()) {
    array[pos] = 0;
    return pos + 1;
  }
  // Paths too short for this depth (possible only when the list was not
  // uniquified) end here too.
  int numChildren = 0;
  int prev = 0;
  for (int i = first; i < first + count; i++) {
    const SoPath *p = list[i];
    if (depth >= p->getFullLength()) continue;
    int index = p->getIndex(depth);
    if (numChildren == 0 || index != prev) numChildren++;
    prev = index;
  }
  array[pos] = numChildren;
  // The children's entries start after this one: with pos 0 and two children, at 5.
  int next = pos + 2 * numChildren + 1;
  int child = 0;
  int i = first;
  while (i < first + count) {
    if (depth >= list[i]->getFullLength()) {
      i++;
      continue;
    }
    int index = list[i]->getIndex(depth);
    int groupEnd = i + 1;
    while (groupEnd < first + count && depth < list[groupEnd]->getFullLength() &&
           list[groupEnd]->getIndex(depth) == index)
      groupEnd++;
    array[pos + 1 + child] = index;
    array[pos + 1 + numChildren + child] = next;
    next = fill(next, depth + 1, list, i, groupEnd - i);
    child++;
    i = groupEnd;
  }
  return next;
}

void SoCompactPathList::reset() {
  curNode = 0;
  stackDepth = 0;
  overflow = 0;
  stack[stackDepth++] = 0;
}

void SoCompactPathList::getChildren(int &numIndices, const int *&indices) const {
  if (curNode < 0 || curNode >= arraySize) {
    numIndices = 0;
    indices = nullptr;
    return;
  }
  numIndices = array[curNode];
  indices = &array[curNode + 1];
}

SbBool SoCompactPathList::push(int childIndex) {
  int found = -1;
  if (curNode >= 0 && curNode < arraySize) {
    int n = array[curNode];
    for (int i = 0; i < n; i++) {
      if (array[curNode + 1 + i] == childIndex) {
        found = array[curNode + 1 + n + i];
        break;
      }
    }
  }
  if (overflow > 0 || stackDepth >= stackSize) {
    overflow++;
    curNode = -1;
    return FALSE;
  }
  curNode = found;
  // A failed step is stacked too, as -1, so that each pop undoes exactly one push.
  stack[stackDepth++] = curNode;
  return found >= 0;
}

void SoCompactPathList::pop() {
  if (overflow > 0) {
    overflow--;
    curNode = (overflow > 0) ? -1 : stack[stackDepth - 1];
    return;
  }
  // The head's entry at the bottom stays, so an extra pop remains at the head.
  if (stackDepth > 1) stackDepth--;
  curNode = stack[stackDepth - 1];
}
