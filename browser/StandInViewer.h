#ifndef GLIMMORA_STANDINVIEWER_H
#define GLIMMORA_STANDINVIEWER_H

#include "SoXtViewer.h"

class SoNode;

// Shows the world in the main window until the browser's walk and
// examiner viewers take its place: a plain viewer (automatic clipping,
// camera in the viewer) with the operations the main window calls on
// them. Motion, dashboards and animation are not part of it; a viewpoint
// change jumps.
class StandInViewer : public SoXtViewer {
 public:
  StandInViewer(Widget parent, const char *name, SbBool buildInsideParent, SoXtViewer::Type type,
                const char *title);

  void animateToCamera(SoCamera *from, SoNode *to, float seconds);
  SbBool isAnimating() const { return FALSE; }
  void stopAnimating() {}
  SbBool isDashboardEnabled() const { return dashboard; }
  void setDashboardEnabled(int on) { dashboard = on; }
  void multiplyMotionSpeed(float f) { motionSpeed *= f; }
  float getMotionSpeed() const { return motionSpeed; }
  void resetMotionSpeed() { motionSpeed = 1.0f; }
  void setMotionSpeed(float s) { motionSpeed = s; }
  void setAutoClippingNoRedraw(SbBool on) { autoClipping = on; }
  void determineSceneSize() {}
  void setRenderCountdown(int n) { renderCountdown = n; }

 protected:
  const char *getDefaultWidgetName() const override { return defaultTitle; }
  const char *getDefaultTitle() const override { return defaultTitle; }
  const char *getDefaultIconTitle() const override { return defaultTitle; }

 private:
  const char *defaultTitle;
  int dashboard = 0;
  float motionSpeed = 1.0f;
  int renderCountdown = 0;
};

#endif
