#ifndef GLIMMORA_SOTEMPPATH_H
#define GLIMMORA_SOTEMPPATH_H

#include <cstdint>

#include "SoFullPath.h"

// A light path for traversal bookkeeping: it neither references its nodes
// nor registers with child lists, and notifies nobody. It lives where it
// is declared (the current path of every action).
class SoTempPath : public SoFullPath {
 public:
  explicit SoTempPath(int approxLength);
  ~SoTempPath() override {}

  // Appends without checks: the traversal knows the child and its index.
  // (What SoPath::append and truncate do for a path that holds no
  // references and has no auditors, in place.)
  void simpleAppend(SoNode *node, int index) {
    numPublic = -1;
    nodes.SbPList::append(node);
    indices.append(reinterpret_cast<void *>(static_cast<intptr_t>(index)));
  }
  // Removes the last node.
  void simplePop() {
    int start = nodes.getLength() - 1;
    if (start < 0) start = 0;
    nodes.SbPList::truncate(start);
    indices.truncate(start);
    if (start < minNumPublic) numPublic = minNumPublic = start;
  }
  void simpleTruncate(int length) { truncate(length, FALSE); }
  // Empties the path and makes the node its head.
  void setSimpleHead(SoNode *node) {
    truncate(0, FALSE);
    append(node, -1);
  }
};

#endif
