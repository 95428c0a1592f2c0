#ifndef GLIMMORA_SOSWITCH_H
#define GLIMMORA_SOSWITCH_H

#include "SoGroup.h"
#include "SoSFLong.h"
#include "SoSubNode.h"

// A group that traverses none, one or all of its children, or the child
// an enclosing switch chose.
class SoSwitch : public SoGroup {
  SO_NODE_HEADER(SoSwitch);

 public:
  enum { SO_SWITCH_NONE = -1, SO_SWITCH_INHERIT = -2, SO_SWITCH_ALL = -3 };

  SoSwitch();
  explicit SoSwitch(int nChildren);

  SoSFLong whichChild;

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void search(SoSearchAction *action) override;

 protected:
  ~SoSwitch() override;

 private:
  // Visits the chosen children; matchIndex limits them to one child on
  // the applied path (-1: none given).
  void doChild(SoAction *action, int matchIndex);
};

#endif
