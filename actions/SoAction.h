#ifndef GLIMMORA_SOACTION_H
#define GLIMMORA_SOACTION_H

#include "SbBasic.h"
#include "SoActionMethodList.h"
#include "SoNode.h"
#include "SoTempPath.h"
#include "SoType.h"

class SoCompactPathList;
class SoEnabledElementsList;
class SoPath;
class SoPathList;
class SoState;

// Base of the traversal actions. An action is applied to a node, a path or
// a list of paths; it walks the graph calling, for every node, the
// traversal function of the node's type in its class's method table.
// While it follows paths, the path code tells where the current node lies:
// on a path above its tail (PATH_IN), at or below a tail (PATH_BELOW) or
// off every path (PATH_OFF); PATH_NONE when applied to a node. The state
// is kept from one application to the next and made anew only when the
// enabled element types changed.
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

  // A NULL node, a path without nodes or an empty list do nothing.
  virtual void apply(SoNode *node);
  virtual void apply(SoPath *path);
  // Unless obeysRules (sorted, no path continuing another, one head), the
  // list is sorted, reduced, and applied once per head node.
  virtual void apply(const SoPathList &pathList, SbBool obeysRules = FALSE);

  // Drops the state; the next application builds a new one.
  virtual void invalidateState();

  // Calls the node's traversal function.
  void traverse(SoNode *node) { traversalMethods->get(node->getTypeId().getData())(this, node); }
  SbBool hasTerminated() const { return terminated; }

  AppliedCode getWhatAppliedTo() const { return applied.code; }
  SoNode *getNodeAppliedTo() const { return applied.node; }
  SoPath *getPathAppliedTo() const { return applied.path; }
  // The sorted list being traversed and the list the caller gave.
  const SoPathList *getPathListAppliedTo() const { return applied.pathList; }
  const SoPathList *getGivenPathListAppliedTo() const { return applied.givenPathList; }
  // FALSE while an earlier piece of a list split by head is traversed.
  SbBool isLastPathListAppliedTo() const { return applied.lastPathList; }

  PathCode getCurPathCode() const { return applied.curPathCode; }
  // With PATH_IN, also the indices of the current node's children that
  // continue an applied path (ascending); otherwise they are untouched.
  PathCode getPathCode(int &numIndices, const int *&indices);
  const SoPath *getCurPath() const { return &curPath; }
  SoNode *getCurPathTail() const;

  // Appends the current tail's child with that index to the current path
  // and, on a path, works out the new path code.
  void pushCurPath(int childIndex);
  // Removes the current path's tail and restores the code from before the
  // matching push.
  void popCurPath(PathCode prevPathCode);

  // The traversal state, made for the action's enabled elements.
  SoState *getState() const { return state; }

  // The traversal function of node types that the action ignores.
  static void nullAction(SoAction *action, SoNode *node);

  // Per-class tables of the base class (each action class has its own).
  static void addMethod(SoType nodeType, SoActionMethod method);
  static void enableElement(SoType elementType, int stackIndex);

 protected:
  SoAction();

  // Called with the head of what the action was applied to.
  virtual void beginTraversal(SoNode *node);
  void setTerminated(SbBool flag) { terminated = flag; }
  // The element types this action's state holds.
  virtual const SoEnabledElementsList &getEnabledElements() const;
  // Whether path lists are traversed through a compact path list.
  virtual SbBool shouldCompactPathLists() const { return TRUE; }

  // The steps of an application.
  void setUpState();
  void cleanUp();
  // A traversal left by an exception (memory that ran out, from new): what
  // the action keeps of it goes (a subclass's own first, then its state is
  // popped back to depth, the depth it began at); the application is then
  // ended as usual and the exception goes on to the caller, whose next
  // application starts afresh.
  virtual void traversalAbandoned() {}
  void abandonTraversal(int depth);
  // Applies each run of paths with one head as an application of its own.
  void splitPathList(const SoPathList &sortedList, const SoPathList &givenList);
  // Applies a sorted list whose paths share one head.
  void apply(const SoPathList &sortedList, const SoPathList &givenList, SbBool isLastPathList);

  SoActionMethodList *traversalMethods;

  static SoEnabledElementsList *enabledElements;
  static SoActionMethodList *methods;

 private:
  friend class SoChildList;
  SoTempPath &getCurPathForUpdate() { return curPath; }

  // What an application is applied to; a nested application saves it and
  // puts it back afterwards.
  struct AppliedTo {
    AppliedCode code;
    SoNode *node;
    SoPath *path;
    const SoPathList *pathList;
    const SoPathList *givenPathList;
    SoCompactPathList *compactPathList;
    SbBool lastPathList;
    PathCode curPathCode;
  };

  // What a nested application puts back when it ends: the outer record
  // and the outer current path.
  struct SavedApplication {
    AppliedTo applied;
    SbBool wasApplied;
    SoTempPath *path;
  };
  void enterApplication(SavedApplication &saved);
  void leaveApplication(SavedApplication &saved);

  static SoType classTypeId;

  SoState *state;
  AppliedTo applied;
  SbBool isBeingApplied;
  SoTempPath curPath;
  int enabledElementsCounter;
  SbBool terminated;
  int pathCodeIndex;
};

#endif
