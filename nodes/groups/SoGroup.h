#ifndef GLIMMORA_SOGROUP_H
#define GLIMMORA_SOGROUP_H

#include "SbVec3f.h"
#include "SoChildList.h"
#include "SoNode.h"

class SoAction;
class SoGetBoundingBoxAction;
class SoWriteAction;

// A node with children, traversed in order. Its type decides which nodes
// count as groups for the public length of a path.
class SoGroup : public SoNode {
 public:
  SoGroup();
  // Room for nChildren children.
  explicit SoGroup(int nChildren);

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void *createInstance() { return new SoGroup; }

  // The child is referenced, the group becomes its auditor and notifies.
  void addChild(SoNode *child);
  void insertChild(SoNode *child, int newChildIndex);
  // NULL for an index outside the children.
  SoNode *getChild(int index) const;
  int findChild(const SoNode *child) const { return children->find(child); }
  int getNumChildren() const { return children->getLength(); }
  void removeChild(int index);
  void removeChild(SoNode *child);
  void removeAllChildren() { children->truncate(0); }
  void replaceChild(int index, SoNode *newChild);
  void replaceChild(SoNode *oldChild, SoNode *newChild);

  SoChildList *getChildren() const override { return children; }

  // Traverses the children (only those up to the last on the path while
  // the action follows a path).
  static void doAction(SoAction *action, SoNode *node);

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  // One child at a time; the centres the children set are averaged.
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  // Children up to the last on the path, or all when off every path.
  void getMatrix(SoGetMatrixAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void pick(SoPickAction *action) override;
  // The group itself, then its children.
  void search(SoSearchAction *action) override;

  // A copy of the group; without connections the children are copied one
  // by one, with them the whole subgraph goes through a write and a read.
  SoNode *copy(SbBool copyConnections = FALSE) const override;

  // Both passes of a write, under the type's own name.
  void write(SoWriteAction *action) override;

 protected:
  ~SoGroup() override;
  // Notification is off while the body is read: optional field
  // declarations, field values, then the children.
  SbBool readInstance(SoInput *in, unsigned short flags) override;
  // Reads child objects and appends them. Stops at once (FALSE) when the
  // browser asks reading to stop, unless the input ignores that.
  virtual SbBool readChildren(SoInput *in);

  // Children 0 to last, one at a time; the centres they set are averaged.
  void boundChildren(SoGetBoundingBoxAction *action, int last) { boundChildren(action, children, last); }

 public:
  // The same over any child list (a node's hidden children).
  static void boundChildren(SoGetBoundingBoxAction *action, SoChildList *list, int last);
  // Children 0 to last of the list, one at a time, adding the centres they
  // set to sum and counting them (the action's centre is reset after each).
  static void addChildCentres(SoGetBoundingBoxAction *action, SoChildList *list, int last, SbVec3f &sum,
                              int &numCenters);
  // Get-matrix over a child list: up to the last child on the path, all
  // children off every path, none otherwise.
  static void getMatrix(SoGetMatrixAction *action, SoChildList *list);

 protected:
  // Writes the group under another class name (NULL: the type's name).
  void doWrite(SoWriteAction *action, const char *className);
  // The children part of a written group: in binary their count, then the
  // children (up to the one on the path being written, if any).
  void writeChildren(SoWriteAction *action);

  SoChildList *children;

 private:
  static SoType classTypeId;

  // The list children points at, held in the group itself (one allocation
  // fewer per group).
  SoChildList childList;
};

#endif
