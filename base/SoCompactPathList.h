#ifndef GLIMMORA_SOCOMPACTPATHLIST_H
#define GLIMMORA_SOCOMPACTPATHLIST_H

#include "SbBasic.h"

class SoPathList;

// A sorted, uniquified list of paths with one head, packed into an array
// of ints that a traversal walks cheaply. Every node below the head has
// an entry at some position p: array[p] = n, the number of its children
// on the paths; array[p+1..p+n] their indices; array[p+n+1..p+2n] the
// positions of their entries. The head's entry is at position 0.
class SoCompactPathList {
 public:
  explicit SoCompactPathList(const SoPathList &list);
  ~SoCompactPathList();
  SoCompactPathList(const SoCompactPathList &) = delete;
  SoCompactPathList &operator=(const SoCompactPathList &) = delete;

  // Back to the head.
  void reset();
  // The children on the paths at the current position (none off the
  // paths).
  void getChildren(int &numIndices, const int *&indices) const;
  // Steps to the child with that index; FALSE (and off the paths) when no
  // path goes there.
  SbBool push(int childIndex);
  // Steps back to where the matching push started.
  void pop();

  // The packed array and its size (for inspection).
  const int *getArray() const { return array; }
  int getArraySize() const { return arraySize; }

 private:
  int fill(int pos, int depth, const SoPathList &list, int first, int count);

  int *array;
  int arraySize;
  int curNode;
  // Positions of the steps taken; room for the deepest path plus one.
  int *stack;
  int stackSize;
  int stackDepth;
  // Pushes past the stack (only by a caller that leaves the paths
  // without stopping); they are off the paths and only counted.
  int overflow;
};

#endif
