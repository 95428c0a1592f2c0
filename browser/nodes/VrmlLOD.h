#ifndef GLIMMORA_VRMLLOD_H
#define GLIMMORA_VRMLLOD_H

#include "SbPList.h"
#include "SoGroup.h"
#include "SoMFFloat.h"
#include "SoSFVec3f.h"
#include "SoSubNode.h"

// VRML 1.0's LOD: draws one child, chosen by the distance from the eye to
// the centre, the first child the most detailed. The distances are scaled
// by a process-wide stress factor; a child whose inlines or textures have
// not arrived is asked for them and the next coarser complete child is
// drawn meanwhile; while the viewer moves the coarsest level reached is
// kept. Bounding boxes, searches and writes cover every child.
class VrmlLOD : public SoGroup {
  SO_NODE_HEADER(VrmlLOD);

 public:
  VrmlLOD();

  SoSFVec3f center;
  SoMFFloat range;

  // Multiplies every range (lowered under load).
  static float stressFactor;
  // Always draws the last (coarsest) child.
  static int showLowestLODOnly;
  // The viewer is moving: no finer child than the last one, no fetching.
  static int isDegrading;

  // Traverses child index when everything below it has arrived (asking
  // for what is missing when fetch is set); TRUE when it was traversed.
  SbBool attemptTraversal(SoAction *action, int index, SbBool fetch);

  // The child traversed last, or -1.
  int getLastChild() const { return lastChild; }

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void rayPick(SoRayPickAction *action) override;

 protected:
  ~VrmlLOD() override;

 private:
  int lastChild;
  SbPList *childReady;  // 1 (as a pointer value) for a child known to be complete
};

#endif
