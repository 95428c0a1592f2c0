#ifndef GLIMMORA_VRMLWALKVIEWER_H
#define GLIMMORA_VRMLWALKVIEWER_H

#include "BrowserViewer.h"
#include "SoXtConstrainedViewer.h"

class SoRotation;
class SoRotationXYZ;
class SoSwitch;

// The browser's viewer for walking through a world: the camera stays
// upright, walks in the horizontal plane, turns about the up direction,
// pans and tilts. The user steers with the dashboard's joystick, tilt knob,
// pan and seek buttons, with modifier drags and with the arrow keys.
// Nothing stops the camera at walls or floors.
class VRMLWalkViewer : public BrowserViewer<SoXtConstrainedViewer> {
 public:
  enum Mode {
    IDLE_MODE = 0,
    WALK_MODE = 1,
    PAN_MODE = 2,
    TILT_MODE = 3,
    SEEK_MODE = 4,
    ANIMATE_MODE = 5,
    PULSE_MODE = 7
  };
  // What an arrow key does, chosen by the key and the modifiers held.
  enum WalkPulseType {
    FORWARD = 0,
    BACKWARD = 1,
    PAN_LEFT = 2,
    PAN_RIGHT = 3,
    PAN_UP = 4,
    PAN_DOWN = 5,
    TURN_LEFT = 6,
    TURN_RIGHT = 7,
    TILT_UP = 8,
    TILT_DOWN = 9
  };

  VRMLWalkViewer(Widget parent, const char *name, SbBool buildInsideParent, SoXtViewer::Type type);
  VRMLWalkViewer(Widget parent, const char *name, SbBool buildInsideParent, SoXtViewer::Type type, SbBool buildNow);
  ~VRMLWalkViewer() override;

  // Rights the up direction and levels the camera; an orthographic camera
  // is replaced by a perspective one.
  void setCamera(SoCamera *newCamera) override;
  // The walk viewer keeps a perspective camera.
  void setCameraType(SoType type) override;

  // The built-in dashboard scene (scene text).
  static const char *dashboardGeomBuffer();

 protected:
  const char *getDefaultWidgetName() const override { return "VRMLWalkViewer"; }
  const char *getDefaultTitle() const override { return "Walk Viewer"; }
  const char *getDefaultIconTitle() const override { return "Walk Viewer"; }

  // Moves along the horizontal forward direction, whatever the tilt.
  void dollyCamera(float distance) override;
  void dollyMe(float rate, float dt);
  void turnMe(float rate, float dt);
  void panMe(float x, float y, float dt);
  void setRenderOrderSwitches();

  const DashboardNames &dashboardNames() const override;
  void findDashboardNodes() override;
  void forgetDashboardNodes() override;
  void doDashboardAnimation() override;
  void resetDashboard(SbBool joystickToo) override;
  void setUpMode(int newMode) override;
  void stepMode(float dt, float dx, float dy) override;
  void motionInMode(XMotionEvent *event) override;
  int pulseTypeOf(KeySym key, SbBool opposite) override;
  float getSceneSize() const override { return sceneSize; }
  void setSceneBox(const SbBox3f &box) override;
  void prepareFlight(SoCamera *to) override;
  void levelCamera() override { checkForCameraUpConstrain(); }

  float turnRate, forwardRate, panXRate, panYRate, tiltStep, turnDelta;
  SoRotationXYZ *joyXRotation, *joyYRotation, *tiltRotation;
  SoRotation *panRotation;
  SoSwitch *baseSwitch, *handleSwitch;

 private:
  void constructorCommon(SbBool buildNow);
  void pulseStep(float dt);
};

#endif
