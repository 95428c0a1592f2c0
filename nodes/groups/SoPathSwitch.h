#ifndef GLIMMORA_SOPATHSWITCH_H
#define GLIMMORA_SOPATHSWITCH_H

#include "SoGroup.h"
#include "SoSFPath.h"
#include "SoSubNode.h"

class SoPath;

// A group whose children are traversed only when the path by which the
// traversal reached it ends with `path` (no path: never; an empty path:
// always). A callback traversal visits all children whatever the path.
class SoPathSwitch : public SoGroup {
  SO_NODE_HEADER(SoPathSwitch);

 public:
  SoPathSwitch();
  explicit SoPathSwitch(int nChildren);

  SoSFPath path;

  void doAction(SoAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void pick(SoPickAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void search(SoSearchAction *action) override;

  // Whether the current path (ending at the path switch) ends, above the
  // switch, with the wanted path.
  static SbBool matchesPath(const SoPath *wanted, const SoPath *current);

 protected:
  ~SoPathSwitch() override;

 private:
  SbBool matches(SoAction *action) const;
};

#endif
