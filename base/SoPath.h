#ifndef GLIMMORA_SOPATH_H
#define GLIMMORA_SOPATH_H

#include "SbPList.h"
#include "SoBase.h"
#include "SoNodeList.h"

class SoNode;
class SoNotList;
class SoPathList;
class SoWriteAction;

// A chain of nodes: a head and, for each following node, its index among
// the children of the node before it. A path references its nodes and
// registers with the child list of every node on it that has children, so
// that inserting, removing or replacing children keeps it valid.
//
// The public length stops at the first node that is not a group; nodes
// below it (the private parts of kits and the like) are hidden. The full
// length counts every node.
class SoPath : public SoBase {
 public:
  SoPath();
  // Room for approxLength nodes.
  explicit SoPath(int approxLength);
  // A path holding only the head.
  explicit SoPath(SoNode *node);

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void *createInstance();

  // Empties the path and makes the node its head.
  void setHead(SoNode *node);
  // Appends the child of the tail with that index. Refused (with a debug
  // error) when the path is empty or the tail has no such child.
  void append(int childIndex);
  // Appends a child of the tail (its first position among the tail's
  // children); on an empty path the node becomes the head.
  void append(SoNode *childNode);
  // Appends another path that starts at this path's tail or at one of
  // the tail's children.
  void append(const SoPath *fromPath);
  void push(int childIndex) { append(childIndex); }
  void pop() { truncate(getFullLength() - 1); }

  SoNode *getHead() const { return nodes[0]; }
  // The last node of the public path.
  SoNode *getTail() const { return nodes[getLength() - 1]; }
  SoNode *getNode(int i) const { return nodes[i]; }
  int getIndex(int i) const { return static_cast<int>(reinterpret_cast<intptr_t>(indices.get(i))); }
  SoNode *getNodeFromTail(int i) const { return nodes[getLength() - 1 - i]; }
  int getIndexFromTail(int i) const { return getIndex(getLength() - 1 - i); }
  // The public length.
  int getLength() const;
  // The number of all nodes, hidden ones included.
  int getFullLength() const { return nodes.getLength(); }

  // Keeps the first start nodes; notifies.
  void truncate(int start) { truncate(start, TRUE); }

  SbBool containsNode(const SoNode *node) const;
  // Whether the other path's nodes lie on this one, in order.
  SbBool containsPath(const SoPath *path) const;
  // The last position shared with the other path, or -1 when the heads
  // differ.
  int findFork(const SoPath *path) const;
  // A new, unreferenced path from position start, of count nodes (0: to
  // the end).
  SoPath *copy(int startFromNodeIndex = 0, int numNodes = 0) const;

  friend int operator==(const SoPath &p1, const SoPath &p2);
  friend int operator!=(const SoPath &p1, const SoPath &p2) { return !(p1 == p2); }

  static SoPath *getByName(const SbName &name);
  static int getByName(const SbName &name, SoPathList &list);

  // Kept up to date by the child lists of the nodes on the path.
  void insertIndex(SoNode *parent, int newIndex);
  void removeIndex(SoNode *parent, int oldIndex);
  void replaceIndex(SoNode *parent, int index, SoNode *newChild);

  // Whether a notification that reached the head concerns the path.
  SbBool isRelevantNotification(SoNotList *list) const;

  // Writes the path (header, head subgraph, count and indices) as part of
  // a write action.
  virtual void write(SoWriteAction *writeAction);

 protected:
  ~SoPath() override;

  // Paths of traversal bookkeeping neither reference their nodes nor
  // register with child lists, and do not notify.
  void auditPath(SbBool flag) { doAuditors = flag; }

  // The node and the index, without checks or notification.
  void append(SoNode *node, int index);
  void truncate(int start, SbBool doNotify);

  SbBool readInstance(SoInput *in, unsigned short flags) override;

 private:
  friend class SoChildList;
  friend class SoTempPath;

  static SoType classTypeId;

  SoNodeList nodes;
  SbPList indices;
  mutable int numPublic;
  mutable int minNumPublic;
  SbBool doAuditors;
};

#endif
