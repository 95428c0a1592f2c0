#ifndef GLIMMORA_SOFULLPATH_H
#define GLIMMORA_SOFULLPATH_H

#include "SoPath.h"

// A path seen with all its nodes: its length is the full length and its
// tail the last node, hidden ones included.
class SoFullPath : public SoPath {
 public:
  SoFullPath() {}
  explicit SoFullPath(int approxLength) : SoPath(approxLength) {}
  explicit SoFullPath(SoNode *node) : SoPath(node) {}

  void pop() { truncate(getFullLength() - 1); }
  SoNode *getTail() const { return getNode(getFullLength() - 1); }
  SoNode *getNodeFromTail(int i) const { return getNode(getFullLength() - 1 - i); }
  int getIndexFromTail(int i) const { return getIndex(getFullLength() - 1 - i); }
  int getLength() const { return getFullLength(); }

 protected:
  ~SoFullPath() override {}
};

#endif
