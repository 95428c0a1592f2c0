#ifndef GLIMMORA_SOTEMPPATH_H
#define GLIMMORA_SOTEMPPATH_H

#include "SoFullPath.h"

// A light path for traversal bookkeeping: it neither references its nodes
// nor registers with child lists, and notifies nobody. It lives where it
// is declared (the current path of every action).
class SoTempPath : public SoFullPath {
 public:
  explicit SoTempPath(int approxLength);
  ~SoTempPath() override {}

  // Appends without checks: the traversal knows the child and its index.
  void simpleAppend(SoNode *node, int index) { append(node, index); }
  // Removes the last node.
  void simplePop() { truncate(getFullLength() - 1, FALSE); }
  void simpleTruncate(int length) { truncate(length, FALSE); }
  // Empties the path and makes the node its head.
  void setSimpleHead(SoNode *node) {
    truncate(0, FALSE);
    append(node, -1);
  }
};

#endif
