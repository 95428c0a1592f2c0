#ifndef GLIMMORA_SONODEKITPATH_H
#define GLIMMORA_SONODEKITPATH_H

#include "SoPath.h"

class SoBaseKit;
class SoSearchAction;

// A path seen as the chain of node kits on it: kit 0 is the head, then
// every kit node after it. The hidden nodes between the kits stay in the
// path but are not counted. Made by the kits' path operations.
class SoNodeKitPath : public SoPath {
 public:
  int getLength() const;
  SoNode *getTail() const;
  SoNode *getNode(int i) const;
  SoNode *getNodeFromTail(int i) const;

  // Removes kit start and everything after it.
  void truncate(int start);
  void pop() { truncate(getLength() - 1); }
  // Extends the path from its tail kit down to childKit (or to the head
  // of fromPath, then along fromPath). A kit that does not lie below the
  // tail leaves the path ending at its tail.
  void append(SoBaseKit *childKit);
  void append(const SoNodeKitPath *fromPath);

  SbBool containsNode(SoBaseKit *node) const;
  int findFork(const SoNodeKitPath *path) const;

  friend int operator==(const SoNodeKitPath &p1, const SoNodeKitPath &p2);

 protected:
  explicit SoNodeKitPath(int approxLength) : SoPath(approxLength) {}
  ~SoNodeKitPath() override;

 private:
  friend class SoBaseKit;
  friend class SoNodekitParts;

  static SbBool isKit(const SoNode *node);
  // Cuts the path back to end at its last occurrence of the node.
  void cutBackTo(const SoNode *node);
  // The path from the tail kit down to the node, or NULL.
  SoPath *searchBelowTail(SoNode *node);

  static SoSearchAction *searchAction;
};

#endif
