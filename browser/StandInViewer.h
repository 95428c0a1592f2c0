#ifndef GLIMMORA_STANDINVIEWER_H
#define GLIMMORA_STANDINVIEWER_H

#include "SoXtViewer.h"

// Shows the world in the main window until the browser's walk and
// examiner viewers take its place: a plain viewer (automatic clipping,
// camera in the viewer) with the operations the main window calls on
// them. Motion, dashboards and animation are not part of it; a viewpoint
// change jumps.
class StandInViewer : public SoXtViewer {
 public:
  StandInViewer(Widget parent, const char *name, SbBool buildInsideParent, SoXtViewer::Type type,
                const char *title);

  void animateToCamera(SoCamera *from, SoCamera *to, float seconds);
  int isAnimating() { return FALSE; }
  void stopAnimating() {}
  int isDashboardEnabled() { return dashboard; }
  void setDashboardEnabled(int on) { dashboard = on; }
  void multiplyMotionSpeed(float f) { motionSpeed *= f; }
  float getMotionSpeed() { return motionSpeed; }
  void resetMotionSpeed() { motionSpeed = 1.0f; }
  void setMotionSpeed(float s) { motionSpeed = s; }
  void setAutoClippingNoRedraw(int on) { autoClipping = on; }
  void determineSceneSize() {}

  // Renders owed to a newly loaded world (kept only).
  int renderCountdown = 0;

 protected:
  const char *getDefaultWidgetName() const override { return defaultTitle; }
  const char *getDefaultTitle() const override { return defaultTitle; }
  const char *getDefaultIconTitle() const override { return defaultTitle; }

 private:
  const char *defaultTitle;
  int dashboard = 0;
  float motionSpeed = 1.0f;
};

#endif
