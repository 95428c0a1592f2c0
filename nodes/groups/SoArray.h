#ifndef GLIMMORA_SOARRAY_H
#define GLIMMORA_SOARRAY_H

#include "SoGroup.h"
#include "SoSFEnum.h"
#include "SoSFShort.h"
#include "SoSFVec3f.h"
#include "SoSubNode.h"

// A group that traverses all its children once per cell of a grid of up
// to three dimensions, each time translated to the cell and with the
// switch element at the cell's number (the first dimension counting
// fastest).
class SoArray : public SoGroup {
  SO_NODE_HEADER(SoArray);

 public:
  // Where the grid lies relative to the array's own origin: starting at
  // it, centred on it, or ending at it.
  enum Origin { FIRST = 0, CENTER = 1, LAST = 2 };

  SoArray();

  SoSFShort numElements1;
  SoSFShort numElements2;
  SoSFShort numElements3;
  SoSFVec3f separation1;
  SoSFVec3f separation2;
  SoSFVec3f separation3;
  SoSFEnum origin;

  // What the children do stays inside each cell.
  SbBool affectsState() const override { return FALSE; }

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  // No separator below culls against the pick ray: every cell is tried.
  void pick(SoPickAction *action) override;
  // Covers every cell; the centre is the mean of the children's centres.
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  // Once per cell, without the cell's translation.
  void handleEvent(SoHandleEventAction *action) override;
  // Only along a path: the origin's shift, not the cells' translations.
  void getMatrix(SoGetMatrixAction *action) override;
  // The node, then its children once, with every inheriting switch below
  // choosing all its children.
  void search(SoSearchAction *action) override;

 protected:
  ~SoArray() override;

 private:
  // Visits every cell, translated to it when translate is set.
  void traverseCells(SoAction *action, SbBool translate);
  // The shift of the whole grid that origin asks for; FALSE for none.
  SbBool getOriginOffset(SbVec3f &offset) const;
};

#endif
