#ifndef GLIMMORA_COPYTRAVERSAL_H
#define GLIMMORA_COPYTRAVERSAL_H

#include "SbVec3f.h"

class SoAction;
class SoChildList;
class SoGetBoundingBoxAction;
class SoNode;
class SoPickAction;
class SoSearchAction;

// The traversal shared by the groups that visit all their children once
// per copy (multiple copy, array): each copy between a push and a pop,
// with the switch element at the copy's number. The copies' loops ask
// done() before each copy, so that an aborted or finished action leaves
// at once even when the copies are countless.
class CopyTraversal {
 public:
  // withCentres: collect the centres a bounding-box action's children set.
  CopyTraversal(SoAction *action, SoNode *node, SoChildList *children, SbBool withCentres);

  // FALSE when the action passes the node by (off its paths); then no copy
  // may be visited.
  SbBool isOnPath() const { return lastChild >= -1; }
  // TRUE once the action has terminated.
  SbBool done() const;

  // Visits the children for copy number copyNumber, under the model
  // matrix times matrix (or translated by translation).
  void visit(int copyNumber, const class SbMatrix &matrix);
  void visit(int copyNumber, const SbVec3f &translation);
  // Visits the children for the copy with no transformation.
  void visit(int copyNumber);

  // Sets the action's centre to the mean of those collected, if any.
  void finish();

  // The last child an action reaches: the last child, or the last on the
  // applied paths; -2 off every path.
  static int getLastChild(SoAction *action, SoChildList *children);

  // The operations both groups share. pick: the node's doAction with the
  // pick action's culling off. search: the node itself, then its
  // children once with the switch element at "all" (off the paths only
  // when searching all). getMatrixAlongPath: children up to the last on
  // the path, nothing off it.
  static void pick(SoPickAction *action, SoNode *node);
  static void search(SoSearchAction *action, SoNode *node, SoChildList *children);
  static void getMatrixAlongPath(SoAction *action, SoChildList *children);

 private:
  enum Transform { NONE, MATRIX, TRANSLATION };
  void visitCopy(int copyNumber, Transform kind, const SbMatrix *matrix, const SbVec3f *translation);

  SoAction *action;
  SoNode *node;
  SoChildList *children;
  SoGetBoundingBoxAction *bboxAction;
  int lastChild;
  SbVec3f centreSum;
  int numCentres;
};

#endif
