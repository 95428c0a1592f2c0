#ifndef GLIMMORA_SOACTION_H
#define GLIMMORA_SOACTION_H

#include "SbBasic.h"
#include "SoActionMethodList.h"
#include "SoTempPath.h"
#include "SoType.h"

class SoCompactPathList;
class SoNode;
class SoPath;
class SoPathList;
class SoState;
class SoTypeList;

// Base of the traversal actions. An action is applied to a node, a path or
// a list of paths; it walks the graph calling, for every node, the
// traversal function of the node's type in its method table. While it
// follows paths, the path code tells where the current node lies: on a
// path (PATH_IN), below a path's tail (PATH_BELOW) or off every path
// (PATH_OFF); PATH_NONE when applied to a node.
class SoAction {
 public:
  enum AppliedCode { NODE, PATH, PATH_LIST };
  enum PathCode { PATH_NONE, PATH_IN, PATH_BELOW, PATH_OFF };

  virtual ~SoAction();

  static void initClass();
  // Registers the action base class and every action class.
  static void initClasses();
  static SoType getClassTypeId() { return classTypeId; }
  virtual SoType getTypeId() const = 0;
  SbBool isOfType(SoType type) const { return getTypeId().isDerivedFrom(type); }

  virtual void apply(SoNode *node);
  virtual void apply(SoPath *path);
  // The paths need not share a head; unless obeysRules, they are sorted
  // and paths that continue others are dropped first.
  virtual void apply(const SoPathList &pathList, SbBool obeysRules = FALSE);

  // Calls the node's traversal function.
  void traverse(SoNode *node);
  SbBool hasTerminated() const { return terminated; }

  AppliedCode getWhatAppliedTo() const { return appliedCode; }
  SoNode *getNodeAppliedTo() const { return appliedNode; }
  SoPath *getPathAppliedTo() const { return appliedPath; }
  const SoPathList *getPathListAppliedTo() const { return appliedPathList; }

  PathCode getCurPathCode() const { return curPathCode; }
  // With PATH_IN, also the indices of the current node's children that
  // lie on the applied path or paths.
  PathCode getPathCode(int &numIndices, const int *&indices);
  const SoPath *getCurPath() const { return &curPath; }
  SoNode *getCurPathTail() const;

  // Appends the current tail's child with that index to the current path
  // and, on a path, works out the new path code.
  void pushCurPath(int childIndex);
  // Removes the current path's tail and restores the given code.
  void popCurPath(PathCode prevPathCode);

  // The traversal state, made for the action's enabled elements.
  SoState *getState() const { return state; }
  // Drops the state; the next apply makes a new one.
  void invalidateState();

  // The traversal function of node types that the action ignores.
  static void nullAction(SoAction *action, SoNode *node);

 protected:
  SoAction();

  // Called with the head of what the action was applied to.
  virtual void beginTraversal(SoNode *node);
  void setTerminated(SbBool flag) { terminated = flag; }
  // The element types this action's state holds.
  virtual const SoTypeList &getEnabledElements() const;

  SoActionMethodList *traversalMethods;

 private:
  friend class SoChildList;
  SoTempPath &getCurPathForUpdate() { return curPath; }
  void setUpState();
  void cleanUp();

  static SoType classTypeId;

  AppliedCode appliedCode;
  SoNode *appliedNode;
  SoPath *appliedPath;
  const SoPathList *appliedPathList;
  SoCompactPathList *compactPathList;
  SoState *state;
  SbBool terminated;
  PathCode curPathCode;
  SoTempPath curPath;
  int pathIndex;
};

#endif
