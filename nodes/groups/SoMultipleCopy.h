#ifndef GLIMMORA_SOMULTIPLECOPY_H
#define GLIMMORA_SOMULTIPLECOPY_H

#include "SoGroup.h"
#include "SoMFMatrix.h"
#include "SoSubNode.h"

// A group that traverses all its children once per matrix of its list,
// each time under that matrix and with the switch element at the copy's
// number, so that an inheriting switch below can differ between copies.
class SoMultipleCopy : public SoGroup {
  SO_NODE_HEADER(SoMultipleCopy);

 public:
  SoMultipleCopy();

  SoMFMatrix matrix;

  // What the children do stays inside each copy.
  SbBool affectsState() const override { return FALSE; }

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  // No separator below culls against the pick ray: every copy is tried.
  void pick(SoPickAction *action) override;
  // Covers every copy; the centre is the mean of the children's centres.
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  // Once per copy, without the copy's matrix.
  void handleEvent(SoHandleEventAction *action) override;
  // Only along a path, and without the copies' matrices.
  void getMatrix(SoGetMatrixAction *action) override;
  // The node, then its children once, with every inheriting switch below
  // choosing all its children.
  void search(SoSearchAction *action) override;

 protected:
  ~SoMultipleCopy() override;
};

#endif
